// SPDX-License-Identifier: MIT

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "driver/region_driver.hpp"
#include "oracles.hpp"
#include "scans/scan_choice.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {
namespace {

// The scans of one kind that this build has and this processor runs, the fastest first.
std::vector<named_scan> scans_that_run(scan_kind kind) {
    std::vector<named_scan> scans;
    for (const scan_entry& entry : scans_in_build()) {
        if (entry.kind == kind && entry.runs_here()) {
            scans.push_back({entry.name, entry.scan});
        }
    }
    return scans;
}

region_chooser every_region_by(scan_function scan) {
    return [scan](const char* /*region*/, std::size_t /*length*/) { return scan; };
}

// The given scans in turn, region after region, the first first.
region_chooser scans_in_turn(std::vector<scan_function> scans) {
    return [scans = std::move(scans), next = std::size_t{0}](const char* /*region*/,
                                                             std::size_t /*length*/) mutable {
        const scan_function scan = scans[next];
        next = (next + 1) % scans.size();
        return scan;
    };
}

// As the library chooses, among the scans of `scans`.
region_chooser as_library_with(const scan_set& scans) {
    return [scans](const char* region, std::size_t length) {
        return choose_scan(scans, region, length);
    };
}

}  // namespace

std::vector<named_scan> kernels_to_check() {
    std::vector<named_scan> kernels = scans_that_run(scan_kind::blocks);
#if defined(POSTFIX_TO_PREFIX_AVX512_PORTABLE)
    kernels.push_back({"avx512-portable", avx512_portable::scan_blocks_avx512});
#endif
    kernels.push_back({"generic", scan_blocks_generic});
    return kernels;
}

std::vector<named_scan> chain_scans_to_check() { return scans_that_run(scan_kind::chain); }

std::optional<std::size_t> convert_by_kernel(scan_function kernel, const char* input,
                                             std::size_t length, char* result_end,
                                             region_policy policy) {
    switch (policy) {
        case region_policy::every_region:
            return convert_in_regions(input, length, result_end, every_region_by(kernel));
        case region_policy::in_turn:
            return convert_in_regions(input, length, result_end,
                                      scans_in_turn({kernel, scan_bytes}));
        case region_policy::as_library:
            break;
    }
    scan_set scans;
    scans.blocks = kernel;
    return convert_in_regions(input, length, result_end, as_library_with(scans));
}

std::optional<std::size_t> convert_by_chain_scan(scan_function chain, const char* input,
                                                 std::size_t length, char* result_end,
                                                 region_policy policy) {
    const scan_function kernel = kernels_to_check().front().scan;
    switch (policy) {
        case region_policy::every_region:
            return convert_in_regions(input, length, result_end, every_region_by(chain));
        case region_policy::in_turn:
            return convert_in_regions(input, length, result_end,
                                      scans_in_turn({chain, kernel, scan_bytes}));
        case region_policy::as_library:
            break;
    }
    scan_set scans;
    scans.blocks = kernel;
    scans.chain = chain;
    return convert_in_regions(input, length, result_end, as_library_with(scans));
}

std::optional<std::size_t> convert_by_bytes(const char* input, std::size_t length,
                                            char* result_end) {
    return convert_in_regions(input, length, result_end, every_region_by(scan_bytes));
}

}  // namespace postfix_to_prefix::detail
