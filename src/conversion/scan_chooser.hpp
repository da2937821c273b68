// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <cstddef>

namespace postfix_to_prefix::detail {

// Chooses, region by region, between a block kernel and the byte scan, from the times that the
// caller measures: the kernel wins by far where operators and operands come in no pattern, the
// byte scan by a little where they repeat one, as in chains, which its branches predict. A scan's
// cost is the median of its time per byte on the last three regions it ran, so that one region
// slowed by something else (an interrupt, a page fault) does not decide. Now and then the scan
// not in use runs three regions, to see whether the expression has changed; the scan in use gives
// way only to one faster by more than 5 %, so that two scans about as fast do not take turns, and
// the longer it stays the faster, the rarer these probes.
class scan_chooser {
  public:
    // Whether the next region goes to the kernel.
    [[nodiscard]] bool blocks_next() const noexcept { return probing_ != blocks_in_use_; }

    // The time per byte of the region just run, by the kernel or by bytes.
    void record(bool blocks, double seconds_per_byte) noexcept;

    static constexpr unsigned probe_length = 3;
    static constexpr double switch_margin = 0.95;
    static constexpr unsigned first_probe_interval = 8;
    static constexpr unsigned longest_probe_interval = 256;

  private:
    [[nodiscard]] double cost(std::size_t scan) const noexcept;

    std::array<std::array<double, probe_length>, 2> recent_{};
    std::array<std::size_t, 2> samples_{};
    bool blocks_in_use_ = true;
    bool probing_ = false;
    unsigned regions_left_ =
        probe_length;  // first three regions by the kernel, then three by bytes
    unsigned probe_interval_ = first_probe_interval;
};

}  // namespace postfix_to_prefix::detail
