// SPDX-License-Identifier: MIT

// The byte scan: the regions where bytes are faster than blocks, and every region where the build
// or the processor has no vector scan.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "postfix_to_prefix.hpp"
#include "scans/scan_state.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {
namespace {

// How many operators, or operands, in a row the scan takes at once: a batch.
constexpr std::size_t batch = 64;

// How many bytes the scan takes one at a time before it looks for batches again. Each look ends
// the byte loop, at the cost of a mispredicted branch: looking every batch was slower on the
// chains that alternate.
constexpr std::size_t look_every = 16 * batch;

// Whether any of the `batch` operators on the stack from `operators` is marked.
bool any_marked(const std::uint8_t* operators) noexcept {
    unsigned marks = 0;
    for (std::size_t i = 0; i < batch; ++i) {
        marks |= operators[i];
    }
    return (marks & right_operand_done) != 0;
}

// A batch of operators, as a right-deep chain begins with from the back, pushed at once: the first
// read ends on top.
void push_batch(const char* batch_from, std::uint8_t* stack, std::size_t& depth,
                unsigned& top) noexcept {
    stack[depth] = static_cast<std::uint8_t>(top);
    for (std::size_t i = 1; i < batch; ++i) {
        stack[depth + i] = static_cast<std::uint8_t>(batch_from[batch - i]);
    }
    depth += batch;
    top = static_cast<std::uint8_t>(batch_from[0]);
}

// A batch of operands on a marked top with unmarked operators under it, as the rest of a right-deep
// chain is, written at once: each operand completes the top and marks the next, so the batch is
// written as its operands and those operators in turn, the top in front.
void write_batch(const char* batch_from, std::uint8_t* stack, std::size_t& depth, unsigned& top,
                 char*& written_from) noexcept {
    // Taken out first: written in place, the result may reach into the batch.
    std::array<char, batch> operands{};
    std::memcpy(operands.data(), batch_from, batch);
    stack[depth] = static_cast<std::uint8_t>(top & ~unsigned{right_operand_done});
    const std::uint8_t* const completed = stack + depth - batch + 1;
    written_from -= 2 * batch;
    for (std::size_t i = 0; i < batch; ++i) {
        written_from[2 * i] = static_cast<char>(completed[i]);
        written_from[2 * i + 1] = operands[i];
    }
    depth -= batch;
    top = stack[depth] | right_operand_done;
}

// Takes the batches that start at `unread`, of operators or of operands, one at a time.
void take_batches(const char* input, std::size_t stop, std::uint8_t* stack, std::size_t& unread,
                  std::size_t& depth, unsigned& top, char*& written_from) noexcept {
    // Both ends of a batch are of one kind; on a left-deep chain, never.
    if (unread - stop < batch ||
        is_operator(input[unread - 1]) != is_operator(input[unread - batch])) {
        return;
    }
    if (is_operator(input[unread - 1])) {
        while (unread - stop >= batch &&
               operators_in_batch<batch>(input + unread - batch) == batch) {
            push_batch(input + unread - batch, stack, depth, top);
            unread -= batch;
        }
    } else if ((top & right_operand_done) != 0) {
        while (unread - stop >= batch && depth > batch &&
               operators_in_batch<batch>(input + unread - batch) == 0 &&
               !any_marked(stack + depth - batch)) {
            write_batch(input + unread - batch, stack, depth, top, written_from);
            unread -= batch;
        }
    }
}

}  // namespace

// The one-symbol step of scan_state.hpp (take_symbol), written out with the top of the stack in a
// register: as take_symbol, it measured slower on every shape (docs/performance-history.md). The
// tests hold it to the reference scan, which takes the shared step.
//
// Every `look_every` bytes the scan looks for a chain's long batches, of operators or of operands,
// and takes them a batch at a time; the loop over single bytes does no more than that, since any
// test inside it was slower on the shapes whose stretches of one kind are short.
bool scan_bytes(scan_state& scan, std::size_t stop) noexcept {
    const char* const input = scan.input;
    std::uint8_t* const stack = scan.stack;
    std::size_t unread = scan.unread;
    std::size_t depth = scan.depth;
    char* written_from = scan.written_from;
    unsigned top = stack[depth];
    bool complete = false;
    while (!complete && unread > stop) {
        take_batches(input, stop, stack, unread, depth, top, written_from);
        const std::size_t until = unread - stop > look_every ? unread - look_every : stop;
        while (unread > until) {
            const char symbol = input[--unread];
            if (is_operator(symbol)) {
                stack[depth++] = static_cast<std::uint8_t>(top);
                top = static_cast<std::uint8_t>(symbol);
                continue;
            }
            *--written_from = symbol;
            while ((top & right_operand_done) != 0) {
                *--written_from = static_cast<char>(top & ~unsigned{right_operand_done});
                top = stack[--depth];
            }
            if (depth == 0) {
                complete = true;
                break;
            }
            top |= right_operand_done;
        }
    }
    stack[depth] = static_cast<std::uint8_t>(top);
    scan.unread = unread;
    scan.depth = depth;
    scan.written_from = written_from;
    return complete;
}

}  // namespace postfix_to_prefix::detail
