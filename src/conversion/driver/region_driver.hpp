// SPDX-License-Identifier: MIT

#pragma once

// The driver of the scans: the expression in regions of region_length bytes, from the back, each
// taken by a block kernel or by the byte scan, over a window of the stack of waiting operators.

#include <cstddef>
#include <optional>

#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {

inline constexpr std::size_t region_length = std::size_t{16} * 1024;

// The most waiting operators that the driver keeps a byte each, in the window; those below them
// are held in compact form (see compact_operators.hpp), four bits each or less.
inline constexpr std::size_t stack_window = 4 * region_length;

// Whether the next region, of `length` bytes from `region`, goes to the kernel rather than to the
// byte scan, the last having gone to it or not.
using region_choice = bool (*)(const char* region, std::size_t length,
                               bool last_by_kernel) noexcept;

// Takes in exactly the last complete sub-expression of input[0, length) and writes its prefix
// form so that it ends at `result_end`, which may be `input + length` (in place); returns where in
// the input that sub-expression begins, or none when the input runs out first, in which case some
// operator lacks an operand. Each region goes to `kernel` where `choose` says so; with no kernel
// (nullptr), every region goes to the byte scan.
std::optional<std::size_t> convert_in_regions(const char* input, std::size_t length,
                                              char* result_end, kernel_scan kernel,
                                              region_choice choose);

// The scans that a region may go to, where a chain scan is given as well.
enum class region_scan : unsigned char { bytes, kernel, chain };

// Which scan takes the next region, of `length` bytes from `region`, the last having gone to
// `last`.
using scan_choice = region_scan (*)(const char* region, std::size_t length,
                                    region_scan last) noexcept;

// As above, each region to `kernel`, to `chain` (a chain scan, with a kernel's signature) or to
// the byte scan, as `choose` says; a region for a scan that is none (nullptr) goes to the byte
// scan.
std::optional<std::size_t> convert_in_regions(const char* input, std::size_t length,
                                              char* result_end, kernel_scan kernel,
                                              kernel_scan chain, scan_choice choose);

}  // namespace postfix_to_prefix::detail
