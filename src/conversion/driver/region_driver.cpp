// SPDX-License-Identifier: MIT

// The driver: the expression in regions of region_length bytes, each by the scan that its chooser
// gives.
//
// The scans work on a window of the operator stack, which holds at most stack_window operators: a
// chain keeps half of its bytes on the stack, and a byte each would cost half as much memory again
// as the expression. Before each region the driver makes room in the window for all that the
// region can push, spilling the bottom of the stack to a compact_operators, and refills the window
// from there as it empties.

#include "driver/region_driver.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "driver/compact_operators.hpp"
#include "scans/scan_state.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {
namespace {

// What a spill leaves in the window: few, since each operator left is moved down the window, but
// enough for a region to pop many before the window must be refilled.
constexpr std::size_t kept_by_spill = region_length / 4;
// What a refill fills the window up to, leaving room for a region to push.
constexpr std::size_t filled_by_refill = stack_window - region_length - region_length / 2;
// Below this, the window is refilled before the next region, so that a block kernel has the
// depth it needs.
constexpr std::size_t window_low = region_length / 2;

// Spills all but the top `kept` of the window's operators, onto those spilled before.
void spill(scan_state& scan, compact_operators& spilled, std::size_t kept) {
    const std::size_t count = scan.depth - kept;
    spilled.push(scan.stack + 1, count);
    std::memmove(scan.stack + 1, scan.stack + 1 + count, kept);
    scan.depth = kept;
}

// Refills the window from the top of the spilled operators, under the window's, up to `filled` in
// all.
void refill(scan_state& scan, compact_operators& spilled, std::size_t filled) noexcept {
    const std::size_t count = std::min(spilled.size(), filled - std::min(filled, scan.depth));
    std::memmove(scan.stack + 1 + count, scan.stack + 1, scan.depth);
    spilled.pop(scan.stack + 1, count);
    scan.depth += count;
}

// A scan stops as complete when an operand empties its window. With operators spilled, the
// operand's sub-expression goes on completing those of them that are marked, as the byte scan
// does; true if it completes the last of all.
//
// The completion is complete_operators of scan_state.hpp written out on the stack in memory: as
// that template it slowed the driver's loop (docs/performance-history.md). It takes the operators
// eight at a time while all eight are marked, as they are all the way down a left-deep chain:
// they are written in the order that they lie in on the stack, the top last.
bool complete_past_window(scan_state& scan, compact_operators& spilled) noexcept {
    constexpr std::size_t eight = sizeof(std::uint64_t);
    constexpr std::uint64_t marks = ~std::uint64_t{0} / 0xFF * right_operand_done;
    while (spilled.size() > 0) {
        refill(scan, spilled, filled_by_refill);
        std::size_t depth = scan.depth;
        char* written_from = scan.written_from;
        std::uint8_t* const stack = scan.stack;
        bool complete = true;
        while (depth >= eight) {  // stack[depth - 7 .. depth], the sentinel below them
            std::uint64_t operators = 0;
            std::memcpy(&operators, stack + depth - (eight - 1), eight);
            if ((operators & marks) != marks) {
                break;
            }
            operators &= ~marks;
            written_from -= eight;
            std::memcpy(written_from, &operators, eight);
            depth -= eight;
        }
        while ((stack[depth] & right_operand_done) != 0) {
            *--written_from = static_cast<char>(stack[depth--] & ~right_operand_done);
        }
        if (depth != 0) {
            stack[depth] |= right_operand_done;
            complete = false;
        }
        scan.depth = depth;
        scan.written_from = written_from;
        if (!complete) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::size_t> convert_in_regions(const char* input, std::size_t length,
                                              char* result_end, const scan_set& scans,
                                              region_chooser choose) {
    // No more than the expression can keep on the stack, which is all of it when it is malformed.
    const std::size_t window = std::min(length, stack_window);
    const auto stack = make_stack(window);
    scan_state scan = start_scan(input, length, result_end, stack.get());
    compact_operators spilled;

    while (scan.unread > 0) {
        const std::size_t stop = scan.unread > region_length ? scan.unread - region_length : 0;
        // Each byte of the region may push an operator.
        if (scan.depth + (scan.unread - stop) > window) {
            spill(scan, spilled, kept_by_spill);
        } else if (scan.depth < window_low && spilled.size() > 0) {
            refill(scan, spilled, filled_by_refill);
        }
        const scan_function scan_region = choose(scans, input + stop, scan.unread - stop);
        bool complete = scan_region(scan, stop);
        if (complete && spilled.size() > 0) {
            complete = complete_past_window(scan, spilled);
        }
        if (complete) {
            return scan.unread;
        }
    }
    return std::nullopt;
}

}  // namespace postfix_to_prefix::detail
