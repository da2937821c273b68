// SPDX-License-Identifier: MIT

#pragma once

// The one place where the library chooses its scans: the processor's choice, once a process, and
// the region's, once each region_length bytes.

#include <cstddef>

#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {

// A scan of each kind. Where the build or the processor has no scan of a kind, the byte scan
// stands in for it.
struct scan_set {
    scan_function bytes = scan_bytes;
    scan_function blocks = scan_bytes;
    scan_function chain = scan_bytes;

    [[nodiscard]] scan_function of(scan_kind kind) const noexcept;
    // Whether there is anything to choose: false where every kind has the byte scan.
    [[nodiscard]] bool has_vector_scans() const noexcept;
};

// The processor's choice: of each kind, the first scan of scans_in_build() that it runs.
scan_set fastest_scans() noexcept;

// The region's choice, from its bytes alone: which kind of scan takes the region of `length` bytes
// from `region`.
//
// The byte scan's branches follow the order of operators and operands. In a chain that order
// repeats, the branches are predicted, and a chain scan takes a chain's 32 or 64 bytes at a time.
// A balanced tree's operands come one or two at a time, each pair followed by as many operators
// as the tree's shape says, in an order that repeats: there bytes are faster than a block kernel.
// Where the order is irregular, as in a random tree, a block kernel wins by far (the figures:
// docs/performance.md, "Which scan takes a region"). So a region goes to a chain scan where each of
// `region_samples` samples of `sample_pairs` + 1 bytes, spread evenly over it, looks like a chain
// (operators and operands alternate at nearly every byte, or at nearly none); to the byte scan
// where each looks like a chain or has no three operands in a row (they do often in a random tree);
// to a block kernel otherwise. One sample that looks otherwise hands the region to the kernel,
// whose loss on a chain is smaller than the byte scan's on a tree.
//
// Reading the samples costs little beside the region's scan, and the choice depends on the
// expression alone: no clock, and the same choices on every run.
scan_kind scan_kind_for(const char* region, std::size_t length) noexcept;

// The library's scan for a region: the one of `scans` of the region's kind.
scan_function choose_scan(const scan_set& scans, const char* region, std::size_t length) noexcept;

// The parts of the region's choice: whether every sample looks like a chain, and whether the
// region suits the byte scan (every sample looks like a chain or has no three operands in a row).
bool region_is_a_chain(const char* region, std::size_t length) noexcept;
bool region_suits_bytes(const char* region, std::size_t length) noexcept;

inline constexpr std::size_t region_samples = 8;
inline constexpr std::size_t sample_pairs = 128;  // of neighbouring bytes: 129 bytes a sample
// Changes between operator and operand in a sample's pairs that still count as "nearly none": in a
// chain there are none but where it meets another sub-expression.
inline constexpr unsigned few_changes = 12;

}  // namespace postfix_to_prefix::detail
