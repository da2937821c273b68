// SPDX-License-Identifier: MIT

#include <cstddef>
#include <optional>
#include <vector>

#include "scans/scans.hpp"
#include "scans/processor.hpp"
#include "oracles.hpp"
#include "driver/region_driver.hpp"
#include "scans/region_choice.hpp"

namespace postfix_to_prefix::detail {
namespace {

bool every_region(const char* /*region*/, std::size_t /*length*/,
                  bool /*last_by_kernel*/) noexcept {
    return true;
}

bool in_turn(const char* /*region*/, std::size_t /*length*/, bool last_by_kernel) noexcept {
    return !last_by_kernel;
}

region_scan every_region_by_chain(const char* /*region*/, std::size_t /*length*/,
                                  region_scan /*last*/) noexcept {
    return region_scan::chain;
}

region_scan chain_kernel_and_bytes_in_turn(const char* /*region*/, std::size_t /*length*/,
                                           region_scan last) noexcept {
    switch (last) {
        case region_scan::chain:
            return region_scan::kernel;
        case region_scan::kernel:
            return region_scan::bytes;
        case region_scan::bytes:
            break;
    }
    return region_scan::chain;
}

}  // namespace

std::vector<named_kernel> chain_scans_to_check() {
    std::vector<named_kernel> scans;
#if defined(POSTFIX_TO_PREFIX_BLOCK_KERNELS) && defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL)
    if (processor_has_avx2()) {
        scans.push_back({"avx2 chain", scan_chains_avx2});
    }
    if (processor_has_ssse3()) {
        scans.push_back({"ssse3 chain", scan_chains_ssse3});
    }
#endif
#if defined(POSTFIX_TO_PREFIX_BLOCK_KERNELS) && defined(POSTFIX_TO_PREFIX_NEON_KERNEL)
    scans.push_back({"neon chain", scan_chains_neon});
#endif
    return scans;
}

std::optional<std::size_t> convert_by_chain_scan(kernel_scan chain, const char* input,
                                                 std::size_t length, char* result_end,
                                                 region_policy policy) {
    scan_choice choose = chain_kernel_or_bytes;
    switch (policy) {
        case region_policy::as_library:
            break;
        case region_policy::blocks:
            choose = every_region_by_chain;
            break;
        case region_policy::alternate:
            choose = chain_kernel_and_bytes_in_turn;
            break;
    }
    return convert_in_regions(input, length, result_end, kernels_to_check().front().scan, chain,
                              choose);
}

std::vector<named_kernel> kernels_to_check() {
    std::vector<named_kernel> kernels;
#if defined(POSTFIX_TO_PREFIX_BLOCK_KERNELS) && defined(POSTFIX_TO_PREFIX_AVX512_KERNEL)
    if (processor_has_avx512_vbmi2()) {
        kernels.push_back({"avx512", scan_blocks_avx512});
    }
#endif
#if defined(POSTFIX_TO_PREFIX_BLOCK_KERNELS) && defined(POSTFIX_TO_PREFIX_SSSE3_KERNEL)
    if (processor_has_ssse3()) {
        kernels.push_back({"ssse3", scan_blocks_ssse3});
    }
#endif
#if defined(POSTFIX_TO_PREFIX_BLOCK_KERNELS) && defined(POSTFIX_TO_PREFIX_NEON_KERNEL)
    kernels.push_back({"neon", scan_blocks_neon});
#endif
#if defined(POSTFIX_TO_PREFIX_AVX512_PORTABLE)
    kernels.push_back({"avx512-portable", avx512_portable::scan_blocks_avx512});
#endif
    kernels.push_back({"generic", scan_blocks_generic});
    return kernels;
}

std::optional<std::size_t> convert_by_kernel(kernel_scan kernel, const char* input,
                                             std::size_t length, char* result_end,
                                             region_policy policy) {
    region_choice choose = by_kernel_unless_bytes_suit;
    switch (policy) {
        case region_policy::as_library:
            break;
        case region_policy::blocks:
            choose = every_region;
            break;
        case region_policy::alternate:
            choose = in_turn;
            break;
    }
    return convert_in_regions(input, length, result_end, kernel, choose);
}

std::optional<std::size_t> convert_by_bytes(const char* input, std::size_t length,
                                            char* result_end) {
    return convert_in_regions(input, length, result_end, nullptr, every_region);
}

}  // namespace postfix_to_prefix::detail
