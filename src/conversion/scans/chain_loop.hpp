// SPDX-License-Identifier: MIT

#pragma once

// The chain scans' one loop, over an instruction set's vector operations (`Lanes`). A chain scan
// takes a chain's bytes a chain block of `Lanes::width` bytes at a time, where the chain block's
// operators alone say what it does to the stack, whatever the stack holds or nearly:
//
// - operators and operands taking turns, the last byte an operator (a left-deep chain): each
//   operator is pushed and marked at once by the operand read after it, and nothing is popped,
//   so the operands are written in order and the operators pushed reversed, marked;
// - all operators (a right-deep chain's end): pushed reversed, unmarked;
// - all operands (the rest of a right-deep chain), on a marked top with the next `width`
//   operators of the stack unmarked and more than that on it: each operand completes the top and
//   marks the next, so the result is the popped operators and the operands in turn, and the new
//   top is marked.
//
// Anything else goes to the byte scan for a few bytes, so that every other case, the completion
// of the last sub-expression included, is the byte scan's own code: the chain scan stops exactly
// where the byte scan stops. None of the three chain blocks completes the last sub-expression, as
// each leaves operators on the stack.
//
// This header is included by files compiled for one instruction set each (-mssse3, -mavx2): all
// that it defines depends on the file's own `Lanes`, so the compiler keeps a copy per file and
// none can stand in for another in a processor without that instruction set.

#include <cstddef>
#include <cstdint>

#include "scans/scan_state.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {

// Bytes that the byte scan takes for a chain block that is none of the three; one byte where its
// operators and operands take turns but its last byte is an operand, which realigns a left-deep
// chain met at an odd position.
inline constexpr std::size_t chain_bytes_by_byte_scan = 16;

// `Lanes` has, for a chain block of `width` bytes at `block` (width 32 or 64):
// - operators(block): its operators as bits, bit i for block[i];
// - take_alternating(block, operands_to, pushed_to): writes the width / 2 operands at
//   operands_to and the width / 2 operators reversed and marked at pushed_to;
// - push_operators(block, pushed_to): the width operators reversed at pushed_to;
// - write_completing(block, popped, to): writes 2 * width bytes at `to`, the operators
//   popped[0, width) without their marks and the operands in turn;
// - any_marked(operators): whether any of `width` operators of the stack is marked.
template <typename Lanes>
bool scan_chains_with(scan_state& scan, std::size_t stop) noexcept {
    constexpr std::size_t width = Lanes::width;
    constexpr std::uint64_t every_byte =
        width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
    // Operators at the odd positions: the last byte, read first, is an operator.
    constexpr std::uint64_t taking_turns = every_byte / 3 * 2;
    constexpr std::uint64_t taking_turns_offset = taking_turns >> 1U;

    const char* const input = scan.input;
    std::uint8_t* const stack = scan.stack;
    std::size_t unread = scan.unread;
    std::size_t depth = scan.depth;
    char* written_from = scan.written_from;
    while (unread - stop >= width) {
        // Every store below goes where the chain block's own bytes, read first, were or lower in
        // the result: in place, the result's front stays exactly `depth` bytes past the read
        // position.
        const char* const block = input + unread - width;
        const std::uint64_t operators = Lanes::operators(block);
        if (operators == taking_turns) {
            written_from -= width / 2;
            Lanes::take_alternating(block, written_from, stack + depth + 1);
            depth += width / 2;
            unread -= width;
        } else if (operators == every_byte) {
            Lanes::push_operators(block, stack + depth + 1);
            depth += width;
            unread -= width;
        } else if (operators == 0 && depth > width && (stack[depth] & right_operand_done) != 0 &&
                   !Lanes::any_marked(stack + depth - width)) {
            written_from -= 2 * width;
            Lanes::write_completing(block, stack + depth - width + 1, written_from);
            depth -= width;
            stack[depth] |= right_operand_done;
            unread -= width;
        } else {
            scan.unread = unread;
            scan.depth = depth;
            scan.written_from = written_from;
            const std::size_t bytes =
                operators == taking_turns_offset ? 1 : chain_bytes_by_byte_scan;
            if (scan_bytes(scan, unread - bytes)) {
                return true;
            }
            unread = scan.unread;
            depth = scan.depth;
            written_from = scan.written_from;
        }
    }
    scan.unread = unread;
    scan.depth = depth;
    scan.written_from = written_from;
    return scan_bytes(scan, stop);
}

}  // namespace postfix_to_prefix::detail
