// SPDX-License-Identifier: MIT

#include "scan_chooser.hpp"

#include <algorithm>
#include <cstddef>

namespace postfix_to_prefix::detail {

void scan_chooser::record(bool blocks, double seconds_per_byte) noexcept {
    const auto scan = static_cast<std::size_t>(blocks);
    recent_[scan][samples_[scan]++ % recent_[scan].size()] = seconds_per_byte;
    if (--regions_left_ > 0) {
        return;
    }
    if (probing_) {
        const auto in_use = static_cast<std::size_t>(blocks_in_use_);
        if (cost(1 - in_use) < switch_margin * cost(in_use)) {
            blocks_in_use_ = !blocks_in_use_;
            probe_interval_ = first_probe_interval;
        } else {
            probe_interval_ = std::min(probe_interval_ * 2, longest_probe_interval);
        }
        regions_left_ = probe_interval_;
    } else {
        regions_left_ = probe_length;
    }
    probing_ = !probing_;
}

double scan_chooser::cost(std::size_t scan) const noexcept {
    const std::array<double, probe_length>& times = recent_[scan];
    return std::max(std::min(times[0], times[1]), std::min(std::max(times[0], times[1]), times[2]));
}

}  // namespace postfix_to_prefix::detail
