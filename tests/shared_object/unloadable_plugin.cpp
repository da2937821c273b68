// SPDX-License-Identifier: MIT
// A plug-in that links the conversion library, loaded, called and unloaded by
// plugin_unload_test.cpp. Its one entry point makes the library write a message with a position
// in decimal, and throws and catches the library's exception inside the plug-in.

#include <cstddef>
#include <cstring>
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
        // Compared as C strings: an operator== of std::string would be a template instantiated
        // here, which an unoptimized build exports from the plug-in.
        return std::strcmp(message.c_str(), error.what()) == 0 ? message.size() : 0;
    }
    return message.size();
}
