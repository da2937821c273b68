// SPDX-License-Identifier: MIT

#pragma once

// What every scan shares: the state of a scan, its operator stack and the operators' marks, and
// the step that takes one symbol. Private to the library, and reached by its tests, benchmarks and
// fuzzers through the internal target.
//
// A scan converts input[stop, unread) a byte at a time or a block at a time, from the back,
// and stops once the last complete sub-expression of the input is written, so that it ends at the
// scan's `result_end`. The result may overwrite the input itself (`result_end` == `input +
// length`): no scan ever writes where the input is still to be read.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "postfix_to_prefix.hpp"

namespace postfix_to_prefix::detail {

// Marks an operator on the stack whose right-hand operand is complete. Operators are ASCII, so the
// high bit of the byte is free to carry that one fact.
inline constexpr unsigned right_operand_done_bit = 7;
inline constexpr std::uint8_t right_operand_done = 1U << right_operand_done_bit;

// Room that a scan's stack keeps past its top, for the block kernels' 8-byte store there.
inline constexpr std::size_t stack_slack = 8;

// 1 for an operator, 0 for an operand: the same test as is_operator, written as a sum of
// comparisons with no branch, so that loops over many bytes become vector instructions.
constexpr unsigned one_if_operator(char symbol) noexcept {
    return static_cast<unsigned>(symbol == '+') + static_cast<unsigned>(symbol == '-') +
           static_cast<unsigned>(symbol == '*') + static_cast<unsigned>(symbol == '/') +
           static_cast<unsigned>(symbol == '^');
}

// How many of the `batch` bytes from `symbols` are operators: summed in one byte, with no branch,
// so that compilers turn the loop into vector instructions that test many bytes at once, at -O2
// as at -O3.
template <std::size_t batch>
unsigned operators_in_batch(const char* symbols) noexcept {
    static_assert(batch <= std::numeric_limits<unsigned char>::max(), "the sum fits one byte");
    unsigned char operators = 0;
    for (std::size_t i = 0; i < batch; ++i) {
        operators += static_cast<unsigned char>(one_if_operator(symbols[i]));
    }
    return operators;
}

// `count` bytes left uninitialised, where the library can: only what is written is touched.
// NOLINTNEXTLINE(*-c-arrays): an array of a size fixed once
inline std::unique_ptr<std::uint8_t[]> uninitialised_bytes(std::size_t count) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    return std::make_unique_for_overwrite<std::uint8_t[]>(count);  // NOLINT(*-c-arrays)
#else
    // NOLINTNEXTLINE(*-c-arrays, modernize-make-unique): make_unique would zero every byte
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[count]);
#endif
}

// A scan's stack for at most `length` operators, left uninitialised: only as much of it
// as the scan reaches is ever touched, and only the sentinel is set here.
inline std::unique_ptr<std::uint8_t[]> make_stack(std::size_t length) {  // NOLINT(*-c-arrays)
    auto stack = uninitialised_bytes(length + 1 + stack_slack);
    stack[0] = 0;
    return stack;
}

// The state of a scan, shared by its byte and block parts. The operator stack is an
// array of length + 1 + stack_slack bytes: stack[0] is an unmarked sentinel, so that popping needs
// no test for an empty stack, and the operators are stack[1..depth]. A well-formed expression
// keeps at most length / 2 operators on the stack, a malformed one up to all of its bytes.
struct scan_state {
    const char* input = nullptr;
    std::size_t unread = 0;        // input[0, unread) is still to be read
    char* written_from = nullptr;  // the result so far is [written_from, result_end)
    std::uint8_t* stack = nullptr;
    std::size_t depth = 0;  // operators on the stack
};

// A scan of input[0, length) that is to write its result so that it ends at result_end, with
// the stack that make_stack(length) made.
inline scan_state start_scan(const char* input, std::size_t length, char* result_end,
                             std::uint8_t* stack) noexcept {
    scan_state scan;
    scan.input = input;
    scan.unread = length;
    scan.written_from = result_end;
    scan.stack = stack;
    return scan;
}

// The one-symbol step, written once for the stacks that it runs on: the block kernels' single
// bytes and the reference scan, on the stack in memory (stack_in_memory), and the planner's, on
// lanes (block_tables.cpp), which works out at compile time what four bytes come to. The byte
// scan has it written out, with the top of the stack in a register (byte_scan.cpp), and so has
// the driver its completions past the window (region_driver.cpp): both were slower through the
// template (docs/performance-history.md).
//
// Read from the back, a postfix expression names each operator first, then its right-hand
// operand, then its left-hand one: the mirror image of prefix order. So an operand is written as
// it is met, and each operator once both its operands are written, from the back of the result
// towards the front. The write position never passes the read position, as the operators on the
// stack, read but not yet written, always lie between them.
//
// A `Stack` has push(symbol), top_marked(), top() (what is written for the top: the operator,
// without its mark), pop(), mark_top() and empty(): empty, the stack has nothing that an operand
// can complete or mark. `write(symbol)` writes one symbol in front of the result so far.

// A sub-expression just written completes every operator on top of the stack whose right-hand
// operand was already done, and then is the right-hand operand of the next. True once the stack
// is empty: for a scan, once the last sub-expression is complete.
template <typename Stack, typename Write>
constexpr bool complete_operators(Stack& stack, const Write& write) {
    while (stack.top_marked()) {
        write(stack.top());
        stack.pop();
    }
    if (stack.empty()) {
        return true;
    }
    stack.mark_top();
    return false;
}

// Takes one symbol read from the back: an operator is pushed, an operand is written and completes
// what it can. True once the stack is empty.
template <typename Symbol, typename Stack, typename Write>
constexpr bool take_symbol(bool is_operator, Symbol symbol, Stack& stack, const Write& write) {
    if (is_operator) {
        stack.push(symbol);
        return false;
    }
    write(symbol);
    return complete_operators(stack, write);
}

// A scan's stack as it is in memory, stack[depth] its top, over the scan's own depth: the kernels
// go on with the stack where a step leaves it.
class stack_in_memory {
  public:
    stack_in_memory(std::uint8_t* stack, std::size_t& depth) noexcept
        : stack_(stack), depth_(depth) {}

    void push(char symbol) noexcept { stack_[++depth_] = static_cast<std::uint8_t>(symbol); }
    [[nodiscard]] bool top_marked() const noexcept {
        return (stack_[depth_] & right_operand_done) != 0;
    }
    [[nodiscard]] char top() const noexcept {
        return static_cast<char>(stack_[depth_] & ~right_operand_done);
    }
    void pop() noexcept { --depth_; }
    void mark_top() noexcept { stack_[depth_] |= right_operand_done; }
    [[nodiscard]] bool empty() const noexcept { return depth_ == 0; }

  private:
    std::uint8_t* stack_;
    std::size_t& depth_;  // NOLINT(*-avoid-const-or-ref-data-members): the scan's, kept up to date
};

}  // namespace postfix_to_prefix::detail
