// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <optional>

namespace postfix_to_prefix::detail {

// What try_convert_to_prefix converts with, and convert_to_prefix through it: takes in exactly
// the last complete sub-expression of input[0, length) and writes its prefix form so that it ends
// at `result_end`, which may be `input + length` (in place). Returns where in the input that
// sub-expression begins, or none when the input runs out first, in which case some operator lacks
// an operand.
std::optional<std::size_t> convert_last_subexpression(const char* input, std::size_t length,
                                                      char* result_end);

}  // namespace postfix_to_prefix::detail
