// SPDX-License-Identifier: MIT

// The driver: the expression in regions of region_length bytes, each by the kernel or by the byte
// scan, as its caller chooses, or every one by bytes where there is no kernel to take them.
//
// The scans work on a window of the stack of waiting operators, which holds at most
// stack_window of them: a chain keeps half of its bytes waiting, and a byte each would cost half
// as much memory again as the expression. Before each region the driver makes room in the window
// for all that the region can push, moving the outermost operators out to a compact_operators,
// and brings them back as the window empties.

#include "driver/region_driver.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "scans/byte_scan.hpp"
#include "driver/compact_operators.hpp"
#include "scans/scans.hpp"
#include "scans/scan_state.hpp"

namespace postfix_to_prefix::detail {
namespace {

// What a move out leaves in the window: few, since each entry left is moved down the window, but
// enough for a region to pop many before it must bring back more.
constexpr std::size_t kept_by_move_out = region_length / 4;
// What a move in fills the window up to, leaving room for a region to push.
constexpr std::size_t filled_by_move_in = stack_window - region_length - region_length / 2;
// Below this, the window is filled again before the next region, so that the kernel has the
// depth it needs.
constexpr std::size_t window_low = region_length / 2;

// Moves all but the innermost `kept` of the window's operators out, under those already out.
void move_out(scan_state& scan, compact_operators& moved_out, std::size_t kept) {
    const std::size_t moved = scan.depth - kept;
    moved_out.push(scan.stack + 1, moved);
    std::memmove(scan.stack + 1, scan.stack + 1 + moved, kept);
    scan.depth = kept;
}

// Brings the innermost of the operators moved out back under the window's, up to `filled` in
// all.
void move_in(scan_state& scan, compact_operators& moved_out, std::size_t filled) noexcept {
    const std::size_t moved = std::min(moved_out.size(), filled - std::min(filled, scan.depth));
    std::memmove(scan.stack + 1 + moved, scan.stack + 1, scan.depth);
    moved_out.pop(scan.stack + 1, moved);
    scan.depth += moved;
}

// A scan stops as complete when an operand empties its window. With operators moved out, the
// operand's sub-expression goes on completing those of them that are marked, as the byte scan
// does; true if it completes the last of all.
//
// The completion is complete_operators of scan_state.hpp written out on the stack in memory: as
// that template, inlined or not, it changes how the driver's loop is laid out, and the benchmarks
// measure the bytes on a left-deep chain 9% to 15% slower. It takes the operators eight at a time
// while all eight are marked, as they are all the way down a left-deep chain: they are written in
// the order that they lie in on the stack, the innermost last.
bool complete_past_window(scan_state& scan, compact_operators& moved_out) noexcept {
    constexpr std::size_t eight = sizeof(std::uint64_t);
    constexpr std::uint64_t marks = ~std::uint64_t{0} / 0xFF * right_operand_done;
    while (moved_out.size() > 0) {
        move_in(scan, moved_out, filled_by_move_in);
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

// The driver's loop, with `scan_for` giving the scan of each region (nullptr: the byte scan).
template <typename ScanFor>
std::optional<std::size_t> convert_by_regions(const char* input, std::size_t length,
                                              char* result_end, const ScanFor& scan_for) {
    // No more than the expression can keep waiting, which is all of it when it is malformed.
    const std::size_t window = std::min(length, stack_window);
    const auto stack = make_stack(window);
    scan_state scan = start_scan(input, length, result_end, stack.get());
    compact_operators moved_out;

    while (scan.unread > 0) {
        const std::size_t stop = scan.unread > region_length ? scan.unread - region_length : 0;
        // Each byte of the region may push an operator.
        if (scan.depth + (scan.unread - stop) > window) {
            move_out(scan, moved_out, kept_by_move_out);
        } else if (scan.depth < window_low && moved_out.size() > 0) {
            move_in(scan, moved_out, filled_by_move_in);
        }
        const kernel_scan scan_of_region = scan_for(input + stop, scan.unread - stop);
        bool complete =
            scan_of_region != nullptr ? scan_of_region(scan, stop) : scan_bytes(scan, stop);
        if (complete && moved_out.size() > 0) {
            complete = complete_past_window(scan, moved_out);
        }
        if (complete) {
            return scan.unread;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> convert_in_regions(const char* input, std::size_t length,
                                              char* result_end, kernel_scan kernel,
                                              region_choice choose) {
    bool by_kernel = false;
    return convert_by_regions(input, length, result_end,
                              [&](const char* region, std::size_t region_bytes) -> kernel_scan {
                                  by_kernel =
                                      kernel != nullptr && choose(region, region_bytes, by_kernel);
                                  return by_kernel ? kernel : nullptr;
                              });
}

std::optional<std::size_t> convert_in_regions(const char* input, std::size_t length,
                                              char* result_end, kernel_scan kernel,
                                              kernel_scan chain, scan_choice choose) {
    region_scan last = region_scan::bytes;
    return convert_by_regions(input, length, result_end,
                              [&](const char* region, std::size_t region_bytes) -> kernel_scan {
                                  last = choose(region, region_bytes, last);
                                  switch (last) {
                                      case region_scan::kernel:
                                          return kernel;
                                      case region_scan::chain:
                                          return chain;
                                      case region_scan::bytes:
                                          break;
                                  }
                                  return nullptr;
                              });
}

}  // namespace postfix_to_prefix::detail
