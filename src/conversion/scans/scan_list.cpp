// SPDX-License-Identifier: MIT

#include <array>
#include <span>

#include "scans/processor.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {
namespace {

// The run-time test for entries that need none: fastest_of() calls runs_here without a null check,
// so even these entries must carry a function.
bool on_every_processor() noexcept { return true; }

// Each kind's fastest first: fastest_scans() takes the first of a kind that the processor runs.
constexpr std::array scans = {
#if defined(POSTFIX_TO_PREFIX_AVX512_KERNEL)
    scan_entry{"avx512", scan_kind::blocks, scan_blocks_avx512, processor_has_avx512_vbmi2},
#endif
#if defined(POSTFIX_TO_PREFIX_X86_64_SCANS)
    scan_entry{"ssse3", scan_kind::blocks, scan_blocks_ssse3, processor_has_ssse3},
    scan_entry{"avx2 chain", scan_kind::chain, scan_chains_avx2, processor_has_avx2},
    scan_entry{"ssse3 chain", scan_kind::chain, scan_chains_ssse3, processor_has_ssse3},
#endif
#if defined(POSTFIX_TO_PREFIX_AARCH64_SCANS)
    scan_entry{"neon", scan_kind::blocks, scan_blocks_neon, on_every_processor},
    scan_entry{"neon chain", scan_kind::chain, scan_chains_neon, on_every_processor},
#endif
    scan_entry{"bytes", scan_kind::bytes, scan_bytes, on_every_processor},
};

}  // namespace

// The span views a constexpr array of static storage, so it stays valid after the return. Its
// length follows the build: five entries on x86-64 with the AVX-512 kernel, four without it, and
// one, the byte scan, where no processor family is named.
std::span<const scan_entry> scans_in_build() noexcept { return scans; }

}  // namespace postfix_to_prefix::detail
