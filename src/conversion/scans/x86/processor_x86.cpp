// SPDX-License-Identifier: MIT

// What this x86-64 processor has, for the scans that need more than SSE2: asked of CPUID
// directly, which needs nothing of the compiler's run-time library, as __builtin_cpu_supports
// does and not every toolchain links (zig's for macOS does not).

#include "scans/processor.hpp"
#include "scans/scans.hpp"

#if defined(POSTFIX_TO_PREFIX_X86_64_SCANS)

// CPUID, unless the whole build may use what is asked for.
#if !defined(__SSSE3__) || !defined(__AVX2__) || defined(POSTFIX_TO_PREFIX_AVX512_KERNEL)
#if defined(_MSC_VER)
#include <immintrin.h>  // _xgetbv
#include <intrin.h>     // __cpuid, __cpuidex
#else
#include <cpuid.h>  // __get_cpuid, __get_cpuid_count
#endif
#endif

namespace postfix_to_prefix::detail {

// Every x86-64 processor has SSE2, but the first ones lack SSSE3: bit 9 of ECX from CPUID's leaf
// 1 tells.
bool processor_has_ssse3() noexcept {
#if defined(__SSSE3__)
    return true;  // the whole build may use it
#else
    constexpr unsigned ssse3_bit = 1U << 9U;
#if defined(_MSC_VER)
    int registers[4] = {};  // NOLINT(*-avoid-c-arrays): the intrinsic's own type
    __cpuid(registers, 1);
    return (static_cast<unsigned>(registers[2]) & ssse3_bit) != 0;
#else
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & ssse3_bit) != 0;
#endif
#endif
}

#if !defined(_MSC_VER) && (!defined(__AVX2__) || defined(POSTFIX_TO_PREFIX_AVX512_KERNEL))
namespace {
// The states that the operating system saves on a switch of threads: XGETBV's XCR0, written out,
// which the compiler would otherwise take only with -mxsave. Asked only once CPUID's OSXSAVE bit
// says the instruction is there.
unsigned saved_states() noexcept {
    unsigned states_low = 0;
    unsigned states_high = 0;
    __asm__ volatile("xgetbv" : "=a"(states_low), "=d"(states_high) : "c"(0U));
    static_cast<void>(states_high);
    return states_low;
}
}  // namespace
#endif

// AVX2 needs the processor's bit (leaf 7, EBX bit 5) and the system's saving of the 32-byte
// registers: OSXSAVE and AVX (leaf 1, ECX bits 27 and 28), then XGETBV's bits 1 and 2, the SSE
// and AVX states.
bool processor_has_avx2() noexcept {
#if defined(__AVX2__)
    return true;  // the whole build may use it
#else
    constexpr unsigned osxsave_and_avx_bits = (1U << 27U) | (1U << 28U);
    constexpr unsigned avx2_bit = 1U << 5U;
    constexpr unsigned sse_and_avx_states = 0x6;
#if defined(_MSC_VER)
    int registers[4] = {};  // NOLINT(*-avoid-c-arrays): the intrinsic's own type
    __cpuid(registers, 1);
    if ((static_cast<unsigned>(registers[2]) & osxsave_and_avx_bits) != osxsave_and_avx_bits) {
        return false;
    }
    if ((_xgetbv(0) & sse_and_avx_states) != sse_and_avx_states) {
        return false;
    }
    __cpuidex(registers, 7, 0);
    return (static_cast<unsigned>(registers[1]) & avx2_bit) != 0;
#else
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 ||
        (ecx & osxsave_and_avx_bits) != osxsave_and_avx_bits) {
        return false;
    }
    if ((saved_states() & sse_and_avx_states) != sse_and_avx_states) {
        return false;
    }
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & avx2_bit) != 0;
#endif
#endif
}

#if defined(POSTFIX_TO_PREFIX_AVX512_KERNEL)
// CPUID's leaf 7 tells what the processor has: in EBX, AVX512F (bit 16), BMI2 (8), AVX512BW (30)
// and AVX512VL (31); in ECX, AVX512VBMI (1) and AVX512VBMI2 (6); leaf 1's ECX, POPCNT (23) and
// OSXSAVE (27). The operating system must also save what the kernel uses on a switch of
// threads, which XGETBV's XCR0 tells: the SSE and AVX state (bits 1 and 2), the mask registers
// (5), the upper halves of zmm0-15 (6) and zmm16-31 (7). The build has GCC or Clang here
// (processor.hpp), whose <cpuid.h> has both leaves.
bool processor_has_avx512_vbmi2() noexcept {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    constexpr unsigned popcnt_bit = 1U << 23U;
    constexpr unsigned osxsave_bit = 1U << 27U;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 ||
        (ecx & (popcnt_bit | osxsave_bit)) != (popcnt_bit | osxsave_bit)) {
        return false;
    }
    constexpr unsigned leaf_7_ebx = (1U << 16U) | (1U << 8U) | (1U << 30U) | (1U << 31U);
    constexpr unsigned leaf_7_ecx = (1U << 1U) | (1U << 6U);
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0 || (ebx & leaf_7_ebx) != leaf_7_ebx ||
        (ecx & leaf_7_ecx) != leaf_7_ecx) {
        return false;
    }
    constexpr unsigned saved_state = (1U << 1U) | (1U << 2U) | (1U << 5U) | (1U << 6U) | (1U << 7U);
    return (saved_states() & saved_state) == saved_state;
}
#endif

}  // namespace postfix_to_prefix::detail

#endif
