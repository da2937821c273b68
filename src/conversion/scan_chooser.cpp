// SPDX-License-Identifier: MIT

#include "scan_chooser.hpp"

#include <cstddef>

#include "scans.hpp"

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

}  // namespace

bool region_suits_bytes(const char* region, std::size_t length) noexcept {
    if (length < region_samples * (sample_pairs + 1)) {
        return false;  // too short to tell, and too short for the choice to matter
    }
    const std::size_t step = length / region_samples;
    for (std::size_t k = 0; k < region_samples; ++k) {
        const unsigned changes = changes_of_kind(region + k * step);
        if (changes > few_changes && changes < sample_pairs - few_changes) {
            return false;
        }
    }
    return true;
}

}  // namespace postfix_to_prefix::detail
