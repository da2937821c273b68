// SPDX-License-Identifier: MIT

#pragma once

// The block kernels, as the rest of the library sees them: a kernel is one function, which the
// driver calls on a region. What a kernel does inside, its loop (kernel_loop.hpp), its lookup
// tables (block_plans.hpp) and each processor family's vector operations, stays in this folder.

#include <cstddef>

#include "scans/processor.hpp"
#include "scans/scan_state.hpp"

namespace postfix_to_prefix::detail {

// A block kernel over input[stop, unread): four bytes at a time by lookup table and byte
// shuffle while the stack is deep enough (64 at a time by AVX-512 for scan_blocks_avx512), byte
// by byte elsewhere. True once the last
// sub-expression is complete.
using kernel_scan = bool (*)(scan_state& scan, std::size_t stop) noexcept;

// The vector kernels, each where this build has its processor family (processor.hpp).
#if defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL)
bool scan_blocks_ssse3(scan_state& scan, std::size_t stop) noexcept;
// Whether this processor has SSSE3, which the first x86-64 processors lack.
bool processor_has_ssse3() noexcept;
#endif
#if defined(POSTFIX_TO_PREFIX_AVX512_KERNEL)
// The 64-byte kernel (kernel_avx512.cpp), which takes a region 64 bytes at a time.
bool scan_blocks_avx512(scan_state& scan, std::size_t stop) noexcept;
// Whether this processor has AVX-512 F, BW, VL, VBMI and VBMI2, BMI2 and POPCNT, and its
// operating system saves the 512-bit registers and the mask registers.
bool processor_has_avx512_vbmi2() noexcept;
#endif
#if defined(POSTFIX_TO_PREFIX_NEON_KERNEL)
bool scan_blocks_neon(scan_state& scan, std::size_t stop) noexcept;
#endif

// The fastest vector kernel that this build has and this processor runs, or none (nullptr): then
// the byte scan takes every region.
kernel_scan fastest_kernel() noexcept;

// The chain scans (chain_loop.hpp), with a kernel's signature: a chain block of 32 or 64 bytes at
// a time, each file compiled for its own instruction set.
#if defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL)
bool scan_chains_ssse3(scan_state& scan, std::size_t stop) noexcept;
bool scan_chains_avx2(scan_state& scan, std::size_t stop) noexcept;
// Whether this processor runs AVX2 and the system saves its registers.
bool processor_has_avx2() noexcept;
#endif
#if defined(POSTFIX_TO_PREFIX_NEON_KERNEL)
bool scan_chains_neon(scan_state& scan, std::size_t stop) noexcept;
#endif

// The fastest chain scan that this build has and this processor runs, or none (nullptr): then the
// byte scan takes the chains' regions.
kernel_scan fastest_chain_scan() noexcept;

}  // namespace postfix_to_prefix::detail
