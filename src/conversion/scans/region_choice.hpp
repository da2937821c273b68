// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>

#include "driver/region_driver.hpp"

namespace postfix_to_prefix::detail {

// Whether a region goes to the byte scan rather than to a block kernel, from its bytes alone.
//
// The byte scan's branches follow the order of operators and operands. In a chain that order
// repeats (an operator after every operand in a left-deep chain, long runs of one kind in a
// right-deep one), the branches are predicted, and bytes take about three quarters of a kernel's
// time. So they are in a balanced tree, whose operands come one or two at a time, each pair
// followed by as many operators as the tree's shape says, in a pattern that repeats: there bytes
// take about four fifths of the kernel's time. Where the order is irregular, as in a random tree,
// a block kernel wins, by more than twice. So a region goes to bytes only where it looks like a
// chain or a balanced tree throughout: in each of `region_samples` samples of `sample_pairs` + 1
// bytes spread evenly over it, the kind of byte (operator or operand) changes at nearly every
// step, or at nearly none, or no three operands come in a row (they do often in a random tree).
// One sample that looks otherwise hands the region to the kernel, whose loss on a chain is
// smaller than the byte scan's on a tree.
//
// Reading the samples costs about 0.01 ns a byte of the region, and the choice depends on the
// expression alone: no clock, and the same choices on every run.
bool region_suits_bytes(const char* region, std::size_t length) noexcept;

// The library's choice for each region (the driver's region_choice): the kernel, unless the
// region's bytes suit the byte scan.
bool by_kernel_unless_bytes_suit(const char* region, std::size_t length,
                                 bool last_by_kernel) noexcept;

// Whether a region goes to a chain scan: every one of its samples looks like a chain, its kind of
// byte changing at nearly every step or at nearly none. A chain scan takes those bytes a chain
// block at a time where a chain's pattern holds, and by the byte scan elsewhere.
bool region_is_a_chain(const char* region, std::size_t length) noexcept;

// The library's choice where it has a chain scan (the driver's scan_choice): a chain scan for a
// chain, the byte scan for what else suits bytes, and the kernel for the rest.
region_scan chain_kernel_or_bytes(const char* region, std::size_t length,
                                  region_scan last) noexcept;

inline constexpr std::size_t region_samples = 8;
inline constexpr std::size_t sample_pairs = 128;  // of neighbouring bytes: 129 bytes a sample
// Changes of kind in a sample's pairs that still count as "nearly none": in a chain there are
// none but where it meets another sub-expression.
inline constexpr unsigned few_changes = 12;

}  // namespace postfix_to_prefix::detail
