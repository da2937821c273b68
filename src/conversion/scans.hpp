// SPDX-License-Identifier: MIT

#pragma once

// The library's scans, which convert_to_prefix calls through convert_last_subexpression; apart,
// so that the tests, the benchmarks and the fuzzer can check each against the byte scan. Not
// installed.
//
// Every scan takes in exactly the last complete sub-expression of input[0, length) and writes its
// prefix form so that it ends at `result_end`; it returns where in the input that sub-expression
// begins, or none when the input runs out first, in which case some operator lacks an operand.
// The result may overwrite the input itself (`result_end` == `input + length`): no scan ever
// writes where the input is still to be read.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace postfix_to_prefix::detail {

// The reference: one byte at a time, from the back.
std::optional<std::size_t> convert_last_subexpression_by_bytes(const char* input,
                                                               std::size_t length,
                                                               char* result_end);

// The block kernels, which take four bytes at a time by table and byte shuffle: with SSSE3 on
// x86-64, with NEON on AArch64, and in plain C++ on every processor.
enum class block_kernel { ssse3, neon, portable };

std::string_view name_of(block_kernel kernel) noexcept;

// The kernels that this build has and this processor runs, the fastest first; the portable one,
// always there, is last.
std::vector<block_kernel> available_kernels();

// How a block scan takes the expression's regions of region_length bytes: each by the kernel or
// by bytes, whichever its bytes suit (what convert_to_prefix does; see scan_chooser.hpp), all by
// the kernel, all by bytes (what convert_to_prefix does where there is no vector kernel), or by the
// kernel and by bytes in turn, so that the tests can follow every switch from one to the other.
enum class region_policy { fastest, blocks, bytes, alternate };

inline constexpr std::size_t region_length = std::size_t{16} * 1024;

// The most waiting operators that a block scan keeps a byte each; those below them are held in
// compact form (see compact_operators.hpp), four bits each or less. The reference keeps all.
inline constexpr std::size_t stack_window = 4 * region_length;

// The block scan with the given kernel, which must be one of available_kernels().
std::optional<std::size_t> convert_last_subexpression_by_blocks(
    block_kernel kernel, const char* input, std::size_t length, char* result_end,
    region_policy policy = region_policy::fastest);

// What convert_to_prefix uses: the block scan with the fastest vector kernel that the processor
// runs; where there is none (the portable kernel is slower than bytes), and in a build
// configured without the block scan, the block scan's driver with every region by bytes, for its
// compact stack.
std::optional<std::size_t> convert_last_subexpression(const char* input, std::size_t length,
                                                      char* result_end);

}  // namespace postfix_to_prefix::detail
