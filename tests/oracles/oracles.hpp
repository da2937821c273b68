// SPDX-License-Identifier: MIT

#pragma once

// What the tests, the benchmarks and the fuzzers hold the library's scans to, and the ways of
// driving them that only they use. None of it ships: the library and the program link none of it.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "scans/scan_state.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {

// The reference scan: the one-symbol step of scan_state.hpp a byte at a time, from the back, on a
// stack as long as the input, and nothing else. Every other scan must match it: it takes in exactly
// the last complete sub-expression of input[0, length), writes its prefix form so that it ends at
// `result_end` (which may be `input + length`), and returns where it begins, or none when the input
// runs out first.
std::optional<std::size_t> reference_scan(const char* input, std::size_t length, char* result_end);

// The generic kernel, in plain C++ on every processor: the oracle of the kernels' loop.
bool scan_blocks_generic(scan_state& scan, std::size_t stop) noexcept;

#if defined(POSTFIX_TO_PREFIX_AVX512_PORTABLE)
// The 64-byte kernel through portable implementations of its AVX-512 operations
// (avx512_portable.cpp): the same source as the library's scan_blocks_avx512, for every processor,
// and far slower (docs/wide-kernel.md).
namespace avx512_portable {
bool scan_blocks_avx512(scan_state& scan, std::size_t stop) noexcept;
}
#endif

// A scan to check, by the name that the tests print.
struct named_scan {
    std::string_view name;
    scan_function scan = nullptr;
};

// The block kernels that this build has and this processor runs, the fastest first, then the
// 64-byte kernel's portable copy where the build has it ("avx512-portable"), then the generic
// kernel, always last.
std::vector<named_scan> kernels_to_check();

// How the driver takes the expression's regions: as the library chooses (`as_library`); every
// region by the scan given (`every_region`); or by the scans in turn (`in_turn`), so that the tests
// follow the stack handed from each to each.
enum class region_policy { as_library, every_region, in_turn };

// The driver with the given block kernel, taking the regions as the policy says: as the library
// chooses between that kernel and the byte scan, or by the kernel and by bytes in turn.
std::optional<std::size_t> convert_by_kernel(scan_function kernel, const char* input,
                                             std::size_t length, char* result_end,
                                             region_policy policy);

// The chain scans that this build has and this processor runs, the fastest first; none where
// there is none.
std::vector<named_scan> chain_scans_to_check();

// The driver with the given chain scan, and the first kernel of kernels_to_check(), taking the
// regions as the policy says: as the library chooses between those and the byte scan; or by the
// chain scan, the kernel and bytes in turn.
std::optional<std::size_t> convert_by_chain_scan(scan_function chain, const char* input,
                                                 std::size_t length, char* result_end,
                                                 region_policy policy);

// The driver with every region by the byte scan, as the library converts where it has no vector
// scan.
std::optional<std::size_t> convert_by_bytes(const char* input, std::size_t length,
                                            char* result_end);

}  // namespace postfix_to_prefix::detail
