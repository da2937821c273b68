// SPDX-License-Identifier: MIT

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The tests' policies, each a region_chooser.
scan_function every_region_by_blocks(const scan_set& scans, const char* /*region*/,
                                     std::size_t /*length*/) noexcept {
    return scans.blocks;
}

scan_function every_region_by_chain(const scan_set& scans, const char* /*region*/,
                                    std::size_t /*length*/) noexcept {
    return scans.chain;
}

scan_function every_region_by_bytes(const scan_set& scans, const char* /*region*/,
                                    std::size_t /*length*/) noexcept {
    return scans.bytes;
}

// The driver's regions start region_length bytes apart, each before the last: numbered by where
// they start, they come one after another, and so the scans given take them in turn with no state
// to keep (but the region at the expression's front, which may be shorter).
std::size_t region_number(const char* region) noexcept {
    return reinterpret_cast<std::uintptr_t>(region) / region_length;
}

scan_function blocks_and_bytes_in_turn(const scan_set& scans, const char* region,
                                       std::size_t /*length*/) noexcept {
    return region_number(region) % 2 == 0 ? scans.blocks : scans.bytes;
}

scan_function chain_blocks_and_bytes_in_turn(const scan_set& scans, const char* region,
                                             std::size_t /*length*/) noexcept {
    // The numbers go down a region at a time: chain, then blocks, then bytes.
    switch (region_number(region) % 3) {
        case 0:
            return scans.chain;
        case 2:
            return scans.blocks;
        default:
            return scans.bytes;
    }
}

// The chooser of a policy: the library's, or the one given for every region or in turn.
region_chooser chooser_for(region_policy policy, region_chooser every_region,
                           region_chooser in_turn) noexcept {
    switch (policy) {
        case region_policy::every_region:
            return every_region;
        case region_policy::in_turn:
            return in_turn;
        case region_policy::as_library:
            break;
    }
    return choose_scan;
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
    scan_set scans;
    scans.blocks = kernel;
    return convert_in_regions(
        input, length, result_end, scans,
        chooser_for(policy, every_region_by_blocks, blocks_and_bytes_in_turn));
}

std::optional<std::size_t> convert_by_chain_scan(scan_function chain, const char* input,
                                                 std::size_t length, char* result_end,
                                                 region_policy policy) {
    scan_set scans;
    scans.blocks = kernels_to_check().front().scan;
    scans.chain = chain;
    return convert_in_regions(
        input, length, result_end, scans,
        chooser_for(policy, every_region_by_chain, chain_blocks_and_bytes_in_turn));
}

std::optional<std::size_t> convert_by_bytes(const char* input, std::size_t length,
                                            char* result_end) {
    return convert_in_regions(input, length, result_end, scan_set{}, every_region_by_bytes);
}

}  // namespace postfix_to_prefix::detail
