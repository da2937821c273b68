// SPDX-License-Identifier: MIT

// The block scan's driver: the expression in regions of region_length bytes, each by the kernel
// or by bytes. Where operators and operands repeat a pattern, as in chains, the byte scan's
// branches are predicted and it is a little faster than a kernel; so each region goes to the one
// that has lately been the faster, timed by the one clock read of the library.

#include <chrono>
#include <cstddef>
#include <optional>

#include "scan_chooser.hpp"
#include "scan_state.hpp"
#include "scans.hpp"

namespace postfix_to_prefix::detail {

std::optional<std::size_t> convert_last_subexpression_by_blocks(block_kernel kernel,
                                                                const char* input,
                                                                std::size_t length,
                                                                char* result_end,
                                                                region_policy policy) {
    const kernel_scan scan_blocks = scan_of(kernel);
    const auto stack = make_stack(length);
    scan_state scan = start_scan(input, length, result_end, stack.get());

    scan_chooser chooser;
    bool blocks = false;
    while (scan.unread > 0) {
        const std::size_t stop = scan.unread > region_length ? scan.unread - region_length : 0;
        switch (policy) {
            case region_policy::fastest:
                blocks = chooser.blocks_next();
                break;
            case region_policy::blocks:
                blocks = true;
                break;
            case region_policy::alternate:
                blocks = !blocks;
                break;
        }
        // Timed only where a choice follows: not after the last region.
        const bool timed = policy == region_policy::fastest && stop != 0;
        const std::size_t from = scan.unread;
        const auto start =
            timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        if (blocks ? scan_blocks(scan, stop) : scan_bytes(scan, stop)) {
            return scan.unread;
        }
        if (timed) {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            chooser.record(blocks, elapsed.count() / static_cast<double>(from - scan.unread));
        }
    }
    return std::nullopt;
}

}  // namespace postfix_to_prefix::detail
