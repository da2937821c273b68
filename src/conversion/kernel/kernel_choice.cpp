// SPDX-License-Identifier: MIT

// Which vector kernel this processor runs.

#include <cstddef>

#include "kernel/kernel.hpp"
#include "kernel/processor.hpp"

#if defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL) && !defined(__SSSE3__)
#if defined(_MSC_VER)
#include <intrin.h>  // __cpuid
#else
#include <cpuid.h>  // __get_cpuid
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
