// SPDX-License-Identifier: MIT

#pragma once

// Every scan of the library, behind one interface: a scan is one function, which the driver calls
// on a region, and the list below names each one that this build has. What a vector scan does
// inside (its loop, its lookup tables, each processor family's vector operations) stays in its own
// files.

#include <cstddef>
#include <span>
#include <string_view>

#include "scans/processor.hpp"
#include "scans/scan_state.hpp"

namespace postfix_to_prefix::detail {

// A scan of input[stop, unread): true once the last sub-expression is complete.
using scan_function = bool (*)(scan_state& scan, std::size_t stop) noexcept;

// What a scan is best at, and so which regions it takes (scan_choice.hpp).
enum class scan_kind : unsigned char {
    bytes,   // the byte scan: chains that change kind at every byte, and balanced trees
    blocks,  // a block kernel: four bytes at a time by lookup table, 64 by AVX-512; any shape
    chain,   // a chain scan: a chain's 32 or 64 bytes at a time, by bytes where it is no chain
};

// One scan of the build: its name (as the tests print it), its kind, the scan, and whether this
// processor runs it.
struct scan_entry {
    std::string_view name;
    scan_kind kind = scan_kind::bytes;
    scan_function scan = nullptr;
    bool (*runs_here)() noexcept = nullptr;
};

// Every scan that this build has, the fastest of each kind first. The last is the byte scan,
// which every build has and every processor runs.
std::span<const scan_entry> scans_in_build() noexcept;

// The byte scan (byte_scan.cpp): a byte at a time, and a chain's long stretches of operators or of
// operands 64 bytes at a time.
bool scan_bytes(scan_state& scan, std::size_t stop) noexcept;

// The vector scans, each where this build has its processor family (processor.hpp).
#if defined(POSTFIX_TO_PREFIX_X86_64_SCANS)
// x86-64 (x86/): the SSSE3 kernel, the chain scans of 32 and 64 bytes, and what the processor
// has (processor_x86.cpp), which the first x86-64 processors lack.
bool scan_blocks_ssse3(scan_state& scan, std::size_t stop) noexcept;
bool scan_chains_ssse3(scan_state& scan, std::size_t stop) noexcept;
bool scan_chains_avx2(scan_state& scan, std::size_t stop) noexcept;
bool processor_has_ssse3() noexcept;
// AVX2, and the system saves its registers.
bool processor_has_avx2() noexcept;
#endif
#if defined(POSTFIX_TO_PREFIX_AVX512_KERNEL)
// The 64-byte kernel (x86/kernel_avx512.cpp), where the processor has AVX-512 F, BW, VL, VBMI and
// VBMI2, BMI2 and POPCNT, and its operating system saves the 512-bit and mask registers.
bool scan_blocks_avx512(scan_state& scan, std::size_t stop) noexcept;
bool processor_has_avx512_vbmi2() noexcept;
#endif
#if defined(POSTFIX_TO_PREFIX_AARCH64_SCANS)
// AArch64 (arm/), which has NEON everywhere.
bool scan_blocks_neon(scan_state& scan, std::size_t stop) noexcept;
bool scan_chains_neon(scan_state& scan, std::size_t stop) noexcept;
#endif

}  // namespace postfix_to_prefix::detail
