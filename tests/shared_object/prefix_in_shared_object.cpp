// SPDX-License-Identifier: MIT

#include <postfix_to_prefix.hpp>
#include <string>

#if defined(_WIN32)
// The header, whose dllimport would contradict this dllexport, is not included here.
__declspec(dllexport)
#endif
    std::string prefix_in_shared_object(const std::string& postfix_expr) {
    return postfix_to_prefix::convert_to_prefix(postfix_expr);
}
