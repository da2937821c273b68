// SPDX-License-Identifier: MIT

#pragma once

#include <string>

// Built into a shared library of its own that links the conversion library: convert_to_prefix
// called there, its exception left to reach the caller in another module.
#if defined(_WIN32)
__declspec(dllimport)
#endif
    std::string prefix_in_shared_object(const std::string& postfix_expr);
