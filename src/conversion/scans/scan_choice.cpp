// SPDX-License-Identifier: MIT

#include "scans/scan_choice.hpp"

#include <cstddef>

#include "scans/scan_state.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {
namespace {

unsigned operator_operand_changes(const char* sample) noexcept {
    // At most sample_pairs. Each term is 0 or 1: 1 where an operator meets an operand.
    unsigned char changes = 0;
    for (std::size_t i = 0; i < sample_pairs; ++i) {
        changes +=
            static_cast<unsigned char>(one_if_operator(sample[i]) ^ one_if_operator(sample[i + 1]));
    }
    return changes;
}

// At most sample_pairs - 1. Each term is 0 or 1: 1 where three operands come in a row.
unsigned operands_three_in_a_row(const char* sample) noexcept {
    unsigned char triples = 0;
    for (std::size_t i = 0; i + 2 <= sample_pairs; ++i) {
        triples += static_cast<unsigned char>((one_if_operator(sample[i]) |
                                               one_if_operator(sample[i + 1]) |
                                               one_if_operator(sample[i + 2])) ^
                                              1U);
    }
    return triples;
}

// Asks for the region's samples from memory at once, where the compiler can (and outside the
// portable build, which keeps to standard C++), so that their cache misses overlap: read one after
// another, a chain's regions waited for each sample in turn.
void prefetch_samples(const char* region, std::size_t stride) noexcept {
#if (defined(__GNUC__) || defined(__clang__)) && !defined(POSTFIX_TO_PREFIX_PORTABLE)
    constexpr std::size_t line = 64;
    for (std::size_t k = 0; k < region_samples; ++k) {
        // At most three lines a sample: those of its bytes 0, 64 and 128.
        for (std::size_t at = 0; at < sample_pairs + 1; at += line) {
            __builtin_prefetch(region + k * stride + at);
        }
    }
#else
    static_cast<void>(region);
    static_cast<void>(stride);
#endif
}

bool looks_like_a_chain(const char* sample) noexcept {
    const unsigned changes = operator_operand_changes(sample);
    return changes <= few_changes || changes >= sample_pairs - few_changes;
}

// The first scan of the kind in the list that this processor runs, else the byte scan.
scan_function fastest_of(scan_kind kind) noexcept {
    for (const scan_entry& entry : scans_in_build()) {
        if (entry.kind == kind && entry.runs_here()) {
            return entry.scan;
        }
    }
    return scan_bytes;
}

}  // namespace

scan_function scan_set::of(scan_kind kind) const noexcept {
    switch (kind) {
        case scan_kind::blocks:
            return blocks;
        case scan_kind::chain:
            return chain;
        case scan_kind::bytes:
            break;
    }
    return bytes;
}

bool scan_set::has_vector_scans() const noexcept { return blocks != bytes || chain != bytes; }

scan_set fastest_scans() noexcept {
    scan_set scans;
    scans.blocks = fastest_of(scan_kind::blocks);
    scans.chain = fastest_of(scan_kind::chain);
    return scans;
}

bool region_suits_bytes(const char* region, std::size_t length) noexcept {
    if (length < region_samples * (sample_pairs + 1)) {
        return false;  // too short to tell, and too short for the choice to matter
    }
    const std::size_t stride = length / region_samples;
    for (std::size_t k = 0; k < region_samples; ++k) {
        const char* const sample = region + k * stride;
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
    const std::size_t stride = length / region_samples;
    for (std::size_t k = 0; k < region_samples; ++k) {
        if (!looks_like_a_chain(region + k * stride)) {
            return false;
        }
    }
    return true;
}

scan_kind scan_kind_for(const char* region, std::size_t length) noexcept {
    if (length >= region_samples * (sample_pairs + 1)) {
        prefetch_samples(region, length / region_samples);
    }
    if (region_is_a_chain(region, length)) {
        return scan_kind::chain;
    }
    return region_suits_bytes(region, length) ? scan_kind::bytes : scan_kind::blocks;
}

scan_function choose_scan(const scan_set& scans, const char* region, std::size_t length) noexcept {
    // With nothing to choose, the samples are not read.
    return scans.has_vector_scans() ? scans.of(scan_kind_for(region, length)) : scans.bytes;
}

}  // namespace postfix_to_prefix::detail
