// SPDX-License-Identifier: MIT

// Which vector kernel this processor runs.

#include <cstddef>

#include "kernel/kernel.hpp"
#include "kernel/processor.hpp"

// CPUID, for SSSE3 and AVX2, unless the whole build may use them.
#if defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL) && (!defined(__SSSE3__) || !defined(__AVX2__))
#if defined(_MSC_VER)
#include <immintrin.h>  // _xgetbv
#include <intrin.h>     // __cpuid, __cpuidex
#else
#include <cpuid.h>  // __get_cpuid, __get_cpuid_count
#endif
#endif

namespace postfix_to_prefix::detail {

#if defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL)
// Every x86-64 processor has SSE2, but the first ones lack SSSE3: bit 9 of ECX from CPUID's leaf
// 1 tells. Asked directly, CPUID needs nothing of the compiler's run-time library, which
// __builtin_cpu_supports does and not every toolchain links (zig's for macOS does not).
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
#endif

#if defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL)
// AVX2 needs the processor's bit (leaf 7, EBX bit 5) and the system's saving of the 32-byte
// registers: OSXSAVE and AVX (leaf 1, ECX bits 27 and 28), then XGETBV's bits 1 and 2, the SSE
// and AVX states.
bool processor_has_avx2() noexcept {
#if defined(__AVX2__)
    return true;  // the whole build may use it
#else
    constexpr unsigned osxsave_and_avx_bits = (1U << 27U) | (1U << 28U);
    constexpr unsigned avx2_bit = 1U << 5U;
    constexpr unsigned long long sse_and_avx_states = 0x6;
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
    // XGETBV written out, which the compiler would otherwise take only with -mxsave.
    unsigned states_low = 0;
    unsigned states_high = 0;
    __asm__("xgetbv" : "=a"(states_low), "=d"(states_high) : "c"(0));
    static_cast<void>(states_high);
    if ((states_low & sse_and_avx_states) != sse_and_avx_states) {
        return false;
    }
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & avx2_bit) != 0;
#endif
#endif
}
#endif

kernel_scan fastest_chain_scan() noexcept {
#if defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL)
    if (processor_has_avx2()) {
        return scan_chains_avx2;
    }
    if (processor_has_ssse3()) {
        return scan_chains_ssse3;
    }
#endif
#if defined(POSTFIX_TO_PREFIX_NEON_KERNEL)
    return scan_chains_neon;
#else
    return nullptr;
#endif
}

kernel_scan fastest_kernel() noexcept {
#if defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL)
    if (processor_has_ssse3()) {
        return scan_blocks_ssse3;
    }
#endif
#if defined(POSTFIX_TO_PREFIX_NEON_KERNEL)
    return scan_blocks_neon;
#else
    return nullptr;
#endif
}

}  // namespace postfix_to_prefix::detail
