// SPDX-License-Identifier: MIT

#include "scans/region_choice.hpp"

#include <cstddef>

#include "scans/scan_state.hpp"

namespace postfix_to_prefix::detail {
namespace {

unsigned changes_of_kind(const char* sample) noexcept {
    // At most sample_pairs. Each term is 0 or 1: 1 where the kind changes.
    unsigned char changes = 0;
    for (std::size_t i = 0; i < sample_pairs; ++i) {
        changes +=
            static_cast<unsigned char>(one_if_operator(sample[i]) ^ one_if_operator(sample[i + 1]));
    }
    return changes;
}

// At most sample_pairs - 1. Each term is 0 or 1: 1 where three operands come in a row.
unsigned operands_three_in_a_row(const char* sample) noexcept {
    unsigned char runs = 0;
    for (std::size_t i = 0; i + 2 <= sample_pairs; ++i) {
        runs += static_cast<unsigned char>((one_if_operator(sample[i]) |
                                            one_if_operator(sample[i + 1]) |
                                            one_if_operator(sample[i + 2])) ^
                                           1U);
    }
    return runs;
}

// Asks for the region's samples from memory at once, where the compiler can (and outside the
// portable build, which keeps to standard C++), so that their cache misses overlap: read one after
// another, a chain's regions waited for each sample in turn.
void prefetch_samples(const char* region, std::size_t step) noexcept {
#if (defined(__GNUC__) || defined(__clang__)) && !defined(POSTFIX_TO_PREFIX_PORTABLE)
    constexpr std::size_t line = 64;
    for (std::size_t k = 0; k < region_samples; ++k) {
        for (std::size_t at = 0; at < sample_pairs + 1; at += line) {
            __builtin_prefetch(region + k * step + at);
        }
        __builtin_prefetch(region + k * step + sample_pairs);
    }
#else
    static_cast<void>(region);
    static_cast<void>(step);
#endif
}

bool looks_like_a_chain(const char* sample) noexcept {
    const unsigned changes = changes_of_kind(sample);
    return changes <= few_changes || changes >= sample_pairs - few_changes;
}

}  // namespace

bool by_kernel_unless_bytes_suit(const char* region, std::size_t length,
                                 bool /*last_by_kernel*/) noexcept {
    return !region_suits_bytes(region, length);
}

bool region_suits_bytes(const char* region, std::size_t length) noexcept {
    if (length < region_samples * (sample_pairs + 1)) {
        return false;  // too short to tell, and too short for the choice to matter
    }
    const std::size_t step = length / region_samples;
    for (std::size_t k = 0; k < region_samples; ++k) {
        const char* const sample = region + k * step;
        if (!looks_like_a_chain(sample) && operands_three_in_a_row(sample) != 0) {
            return false;
        }
    }
    return true;
}

bool region_is_a_chain(const char* region, std::size_t length) noexcept {
    if (length < region_samples * (sample_pairs + 1)) {
        return false;  // too short to tell
    }
    const std::size_t step = length / region_samples;
    for (std::size_t k = 0; k < region_samples; ++k) {
        if (!looks_like_a_chain(region + k * step)) {
            return false;
        }
    }
    return true;
}

region_scan chain_kernel_or_bytes(const char* region, std::size_t length,
                                  region_scan /*last*/) noexcept {
    if (length >= region_samples * (sample_pairs + 1)) {
        prefetch_samples(region, length / region_samples);
    }
    if (region_is_a_chain(region, length)) {
        return region_scan::chain;
    }
    return region_suits_bytes(region, length) ? region_scan::bytes : region_scan::kernel;
}

}  // namespace postfix_to_prefix::detail
