// SPDX-License-Identifier: MIT

#pragma once

// The library's two scans, which convert_to_prefix chooses between; apart, so that the tests,
// the benchmarks and the fuzzer can check one against the other. Not installed.

#include <cstddef>
#include <optional>

namespace postfix_to_prefix::detail {

// Both scans take in exactly the last complete sub-expression of input[0, length) and write its
// prefix form so that it ends at `result_end`; they return where in the input that
// sub-expression begins, or none when the input runs out first, in which case some operator
// lacks an operand. The result may overwrite the input itself (`result_end` == `input +
// length`): neither scan ever writes where the input is still to be read.

// The reference: one byte at a time, from the back.
std::optional<std::size_t> convert_last_subexpression_by_bytes(const char* input,
                                                               std::size_t length,
                                                               char* result_end);

// How the block scan takes the expression's regions of 16 KiB: each by the scan that has lately
// been the faster (what convert_to_prefix does), all by blocks, or by blocks and bytes in turn,
// so that the tests can follow every switch from one to the other.
enum class region_policy { fastest, blocks, alternate };

// The same result, four bytes at a time where the processor has the byte shuffle it needs; the
// byte scan elsewhere.
std::optional<std::size_t> convert_last_subexpression_by_blocks(
    const char* input, std::size_t length, char* result_end,
    region_policy policy = region_policy::fastest);

// The length of those regions.
inline constexpr std::size_t region_length = std::size_t{16} * 1024;

// Whether the block scan is built in and this processor runs it; without it, the block scan
// is the byte scan.
bool block_scan_available() noexcept;

}  // namespace postfix_to_prefix::detail
