// SPDX-License-Identifier: MIT

// The byte scan, which takes the regions where bytes are faster than blocks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "postfix_to_prefix.hpp"
#include "scans/scan_state.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {
namespace {

// How many bytes a run of operators or of operands is taken in at once.
constexpr std::size_t run = 64;

// How many bytes the scan takes one at a time before it looks for a run again. Each look ends the
// byte step's loop, which costs a branch mispredicted: once every `run` bytes, that measured
// slower on the chains that alternate.
constexpr std::size_t look_every = 16 * run;

// Whether any of the `run` waiting operators from `operators` is marked.
bool any_marked(const std::uint8_t* operators) noexcept {
    unsigned marks = 0;
    for (std::size_t i = 0; i < run; ++i) {
        marks |= operators[i];
    }
    return (marks & right_operand_done) != 0;
}

// A run of operators, as a right-deep chain begins with from the back, pushed at once: the first
// read ends on top.
void push_run(const char* run_from, std::uint8_t* stack, std::size_t& depth,
              unsigned& top) noexcept {
    stack[depth] = static_cast<std::uint8_t>(top);
    for (std::size_t i = 1; i < run; ++i) {
        stack[depth + i] = static_cast<std::uint8_t>(run_from[run - i]);
    }
    depth += run;
    top = static_cast<std::uint8_t>(run_from[0]);
}

// A run of operands on a marked top with unmarked operators under it, as the rest of a right-deep
// chain is, written at once: each operand completes the top and marks the next, so the run is
// written as its operands and those operators in turn, the innermost in front.
void write_run(const char* run_from, std::uint8_t* stack, std::size_t& depth, unsigned& top,
               char*& written_from) noexcept {
    // Taken out first: written in place, the result may reach into the run.
    std::array<char, run> operands{};
    std::memcpy(operands.data(), run_from, run);
    stack[depth] = static_cast<std::uint8_t>(top & ~unsigned{right_operand_done});
    const std::uint8_t* const completed = stack + depth - run + 1;
    written_from -= 2 * run;
    for (std::size_t i = 0; i < run; ++i) {
        written_from[2 * i] = static_cast<char>(completed[i]);
        written_from[2 * i + 1] = operands[i];
    }
    depth -= run;
    top = stack[depth] | right_operand_done;
}

// Takes what runs start at `unread`, of operators or of operands, a run at a time.
void take_runs(const char* input, std::size_t stop, std::uint8_t* stack, std::size_t& unread,
               std::size_t& depth, unsigned& top, char*& written_from) noexcept {
    // Both ends of a run are of one kind; on a left-deep chain, never.
    if (unread - stop < run || is_operator(input[unread - 1]) != is_operator(input[unread - run])) {
        return;
    }
    if (is_operator(input[unread - 1])) {
        while (unread - stop >= run && operators_in_batch<run>(input + unread - run) == run) {
            push_run(input + unread - run, stack, depth, top);
            unread -= run;
        }
    } else if ((top & right_operand_done) != 0) {
        while (unread - stop >= run && depth > run &&
               operators_in_batch<run>(input + unread - run) == 0 &&
               !any_marked(stack + depth - run)) {
            write_run(input + unread - run, stack, depth, top, written_from);
            unread -= run;
        }
    }
}

}  // namespace

// The one-byte step of scan_state.hpp (take_symbol), written out with the top of the stack in a
// register. As take_symbol on a stack whose top is held apart, it compiles to the same inner loop
// with its blocks laid out otherwise, and the benchmarks measure that about 2% slower on every
// shape: this form stays, and the tests hold it to the reference scan, which takes the shared
// step.
//
// Every `look_every` bytes the scan looks for a chain's long runs, of operators or of operands, and
// takes them a run at a time; the byte step itself does no more than it did, since any test there
// measured slower on the shapes whose runs are short.
bool scan_bytes(scan_state& scan, std::size_t stop) noexcept {
    const char* const input = scan.input;
    std::uint8_t* const stack = scan.stack;
    std::size_t unread = scan.unread;
    std::size_t depth = scan.depth;
    char* written_from = scan.written_from;
    unsigned top = stack[depth];
    bool complete = false;
    while (!complete && unread > stop) {
        take_runs(input, stop, stack, unread, depth, top, written_from);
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
