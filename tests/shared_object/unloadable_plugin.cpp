// SPDX-License-Identifier: MIT
// A plug-in that links the conversion library, loaded, called and unloaded by
// plugin_unload_test.cpp. Its one entry point makes the library write a message with a position
// in decimal, and throws and catches the library's exception inside the plug-in.

#include <cstddef>
#include <postfix_to_prefix.hpp>
#include <string>

#if defined(__GNUC__)
#define PLUGIN_ENTRY_POINT __attribute__((visibility("default")))
#else
#define PLUGIN_ENTRY_POINT
#endif

// The length of the message for the expression, or 0 when try_convert_to_prefix's message and
// the exception's what() differ.
extern "C" PLUGIN_ENTRY_POINT std::size_t plugin_message_length(const char* postfix_expr) {
    const std::string message = postfix_to_prefix::try_convert_to_prefix(postfix_expr).message();
    try {
        static_cast<void>(postfix_to_prefix::convert_to_prefix(postfix_expr));
    } catch (const postfix_to_prefix::malformed_expression& error) {
        // compare, a member that libstdc++ instantiates itself: an operator== here would be an
        // instantiation of the plug-in's own, exported in an unoptimized build.
        return message.compare(error.what()) == 0 ? message.size() : 0;
    }
    return message.size();
}
