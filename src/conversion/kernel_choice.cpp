// SPDX-License-Identifier: MIT

// Which block kernels this processor runs, and the one the library uses: chosen once, the first
// of the list in priority order, when it is a vector kernel.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "processor.hpp"
#include "scans.hpp"

#if defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL) && !defined(__SSSE3__)
#if defined(_MSC_VER)
#include <intrin.h>  // __cpuid
#else
#include <cpuid.h>  // __get_cpuid
#endif
#endif

namespace postfix_to_prefix::detail {
namespace {

#if defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL)
// Every x86-64 processor has SSE2, but the first ones lack SSSE3: bit 9 of ECX from CPUID's leaf
// 1 tells. Asked directly, CPUID needs nothing of the compiler's run-time library, which
// __builtin_cpu_supports does and not every toolchain links (zig's for macOS does not).
bool ssse3_supported() noexcept {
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

}  // namespace

std::string_view name_of(block_kernel kernel) noexcept {
    switch (kernel) {
        case block_kernel::ssse3:
            return "ssse3";
        case block_kernel::neon:
            return "neon";
        case block_kernel::generic:
            break;
    }
    return "generic";
}

std::vector<block_kernel> available_kernels() {
    std::vector<block_kernel> kernels;
#if defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL)
    if (ssse3_supported()) {
        kernels.push_back(block_kernel::ssse3);
    }
#endif
#if defined(POSTFIX_TO_PREFIX_NEON_KERNEL)
    kernels.push_back(block_kernel::neon);
#endif
    kernels.push_back(block_kernel::generic);
    return kernels;
}

kernel_scan scan_of(block_kernel kernel) noexcept {
    switch (kernel) {
#if defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL)
        case block_kernel::ssse3:
            return scan_blocks_ssse3;
#endif
#if defined(POSTFIX_TO_PREFIX_NEON_KERNEL)
        case block_kernel::neon:
            return scan_blocks_neon;
#endif
        default:
            return scan_blocks_generic;
    }
}

// The generic kernel does in many instructions what a vector kernel does in one, and is slower
// than the byte scan on every shape, so it is never chosen: without a vector kernel, the byte scan
// converts every region.
std::optional<std::size_t> convert_last_subexpression(const char* input, std::size_t length,
                                                      char* result_end) {
#if defined(POSTFIX_TO_PREFIX_BLOCK_SCAN)
    static const block_kernel fastest = available_kernels().front();
    if (fastest != block_kernel::generic) {
        return convert_last_subexpression_by_blocks(fastest, input, length, result_end);
    }
#endif
    return convert_last_subexpression_by_bytes_in_regions(input, length, result_end);
}

}  // namespace postfix_to_prefix::detail
