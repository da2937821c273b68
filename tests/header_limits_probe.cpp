// SPDX-License-Identifier: MIT
// Compiled by compile_fails.cmake, as C++17 without a probe and with one of them: each probe must
// fail to compile with the header's own message. Compiled as C++14, the header stops at once.

#include <postfix_to_prefix.hpp>

#if defined(PROBE_convert_nullptr)
static const auto refused = postfix_to_prefix::convert_to_prefix(nullptr);
#elif defined(PROBE_try_convert_nullptr)
static const auto refused = postfix_to_prefix::try_convert_to_prefix(nullptr);
#else
// The same calls with a null pointer that is not a literal compile: the empty expression.
[[maybe_unused]] static auto accepted(const char* postfix_expr) {
    return postfix_to_prefix::try_convert_to_prefix(postfix_expr).position() +
           postfix_to_prefix::convert_to_prefix(postfix_expr).size();
}
#endif
