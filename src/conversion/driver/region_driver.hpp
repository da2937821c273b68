// SPDX-License-Identifier: MIT

#pragma once

// The driver of the scans: the expression in regions of region_length bytes, from the back, each
// taken by the scan that its chooser hands it, over a window of the operator stack.

#include <cstddef>
#include <optional>

#include "scans/scan_choice.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {

inline constexpr std::size_t region_length = std::size_t{16} * 1024;

// The most operators that the driver keeps on the stack a byte each, in the window; those below
// them are spilled to a compact_operators (see compact_operators.hpp), four bits each or less.
inline constexpr std::size_t stack_window = 4 * region_length;

// Which of `scans` takes the next region, of `length` bytes from `region`; asked once a region,
// from the back of the expression to its front. The library's is choose_scan (scan_choice.hpp).
using region_chooser = scan_function (*)(const scan_set& scans, const char* region,
                                         std::size_t length) noexcept;

// Takes in exactly the last complete sub-expression of input[0, length) and writes its prefix
// form so that it ends at `result_end`, which may be `input + length` (in place); returns where in
// the input that sub-expression begins, or none when the input runs out first, in which case some
// operator lacks an operand. Each region goes to the scan of `scans` that `choose` gives for it.
std::optional<std::size_t> convert_in_regions(const char* input, std::size_t length,
                                              char* result_end, const scan_set& scans,
                                              region_chooser choose);

}  // namespace postfix_to_prefix::detail
