// SPDX-License-Identifier: MIT

#include "postfix_to_prefix.hpp"

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "scans.hpp"

namespace postfix_to_prefix {
namespace {

// Marks an operator whose right-hand operand is complete. Operators are ASCII, so the high bit
// of the byte is free to carry that one fact.
constexpr unsigned right_operand_done = 0x80U;

// The position, counted from 1, of the first operator in postfix_expr[0, end) that finds fewer
// than two complete sub-expressions before it; 0 when there is none.
std::size_t first_operator_short_of_operands(const std::string& postfix_expr, std::size_t end) {
    std::size_t complete = 0;
    for (std::size_t position = 0; position < end; ++position) {
        if (!is_operator(postfix_expr[position])) {
            ++complete;
        } else if (complete < 2) {
            return position + 1;
        } else {
            --complete;  // two operands become one sub-expression
        }
    }
    return 0;
}

[[noreturn]] void throw_short_of_operands(const std::string& postfix_expr, std::size_t position) {
    throw std::invalid_argument("malformed expression: operator '" +
                                std::string(1, postfix_expr.at(position - 1)) + "' at position " +
                                std::to_string(position) + " has fewer than two operands");
}

// For an expression known to be malformed: names its first operator short of operands.
[[noreturn]] void throw_first_short_of_operands(const std::string& postfix_expr) {
    throw_short_of_operands(postfix_expr,
                            first_operator_short_of_operands(postfix_expr, postfix_expr.size()));
}

// 1 for an operator, 0 for an operand: the same test as is_operator, written as a sum of
// comparisons with no branch, since in a random expression whether a byte is an operator cannot be
// predicted.
constexpr unsigned one_if_operator(char symbol) noexcept {
    return static_cast<unsigned>(symbol == '+') + static_cast<unsigned>(symbol == '-') +
           static_cast<unsigned>(symbol == '*') + static_cast<unsigned>(symbol == '/') +
           static_cast<unsigned>(symbol == '^');
}

// Counts in blocks of a fixed size, each summed in one byte: optimizing compilers turn such a
// loop into vector instructions that test many bytes at once, at -O2 as at -O3.
std::size_t count_operators(const std::string& postfix_expr) {
    constexpr std::size_t block = 64;
    const char* const symbols = postfix_expr.data();
    const std::size_t whole_blocks_end = postfix_expr.size() / block * block;
    std::size_t operators = 0;
    for (std::size_t at = 0; at < whole_blocks_end; at += block) {
        unsigned char in_block = 0;
        for (std::size_t i = 0; i < block; ++i) {
            in_block += static_cast<unsigned char>(one_if_operator(symbols[at + i]));
        }
        operators += in_block;
    }
    for (std::size_t at = whole_blocks_end; at < postfix_expr.size(); ++at) {
        operators += one_if_operator(symbols[at]);
    }
    return operators;
}

void check_not_empty(const std::string& postfix_expr) {
    if (postfix_expr.empty()) {
        throw std::invalid_argument("empty expression");
    }
}

// Surplus operands before the converted sub-expression are dropped, but an operator among them
// that lacks an operand still makes the whole expression malformed.
void check_surplus(const std::string& postfix_expr, std::size_t surplus_length) {
    if (const std::size_t position = first_operator_short_of_operands(postfix_expr, surplus_length);
        position != 0) {
        throw_short_of_operands(postfix_expr, position);
    }
}

// The block scan where it is built in and the processor runs it; the byte scan elsewhere. Both
// give the same result.
std::optional<std::size_t> convert_last_subexpression(const char* input, std::size_t length,
                                                      char* result_end) {
    return detail::convert_last_subexpression_by_blocks(input, length, result_end);
}

}  // namespace

std::string convert_to_prefix(const std::string& postfix_expr) {
    check_not_empty(postfix_expr);
    const std::size_t length = postfix_expr.size();
    std::string prefix(length, '\0');
    const std::optional<std::size_t> start =
        convert_last_subexpression(postfix_expr.data(), length, prefix.data() + length);
    if (!start) {
        throw_first_short_of_operands(postfix_expr);
    }
    check_surplus(postfix_expr, *start);
    prefix.erase(0, *start);  // the unused front of the buffer, as long as the surplus
    return prefix;
}

std::string convert_to_prefix(std::string&& postfix_expr) {
    check_not_empty(postfix_expr);
    const std::size_t length = postfix_expr.size();
    // Once the scan has overwritten part of the input, the input could no longer tell which
    // operator lacks an operand. The scan only runs out when operands do not outnumber
    // operators, so such an expression is rejected here, while it is still intact.
    if (const std::size_t operators = count_operators(postfix_expr);
        length - operators <= operators) {
        throw_first_short_of_operands(postfix_expr);
    }
    const std::optional<std::size_t> start =
        convert_last_subexpression(postfix_expr.data(), length, postfix_expr.data() + length);
    if (!start) {
        std::terminate();  // cannot happen: with more operands than operators, the scan ends
    }
    // The surplus in front of the sub-expression is never written, so it can still be checked.
    check_surplus(postfix_expr, *start);
    postfix_expr.erase(0, *start);
    return std::move(postfix_expr);
}

// Read from the back, a postfix expression names each operator first, then its right-hand
// operand, then its left-hand one: the mirror image of prefix order. Writing each operand as it
// is met, and each operator once both its operands are written, from the back of the result
// towards the front, therefore leaves the prefix form. Only operators still waiting for an
// operand are kept, one byte each, so nothing is copied twice and no call recurses.
//
// The scan takes in exactly the last complete sub-expression of input[0, length) and writes its
// prefix form so that it ends at `result_end`; it returns where in the input that sub-expression
// begins, or none when the input runs out first, in which case some operator lacks an operand.
// The result may overwrite the input itself (`result_end` == `input + length`): the write
// position never passes the read position, as the operators still waiting, read but not yet
// written, always lie between them.
std::optional<std::size_t> detail::convert_last_subexpression_by_bytes(const char* input,
                                                                       std::size_t length,
                                                                       char* result_end) {
    char* written_from = result_end;  // the result so far is [written_from, result_end)

    // The operators still missing an operand: the innermost in `top`, the others in `below`.
    // The bottom of the stack is an unmarked sentinel (the first `top`), so that popping needs
    // no test for an empty stack. A well-formed expression keeps at most length / 2 operators
    // waiting, a malformed one up to all of its bytes. Left uninitialised on purpose: only as
    // much of it as the stack reaches is ever touched.
    auto below = std::make_unique_for_overwrite<unsigned char[]>(  // NOLINT(*-avoid-c-arrays)
        length + 1);
    unsigned top = 0;
    std::size_t depth = 0;  // operators waiting

    const char* next = input + length;
    while (true) {
        if (next == input) {
            return std::nullopt;
        }
        const char symbol = *--next;
        if (is_operator(symbol)) {
            below[depth++] = static_cast<unsigned char>(top);
            top = static_cast<unsigned char>(symbol);
            continue;
        }
        // The operand completes a sub-expression, and with it every waiting operator whose
        // right-hand operand was already done.
        *--written_from = symbol;
        while ((top & right_operand_done) != 0) {
            *--written_from = static_cast<char>(top & ~right_operand_done);
            top = below[--depth];
        }
        if (depth == 0) {
            return static_cast<std::size_t>(next - input);  // the last sub-expression is whole
        }
        top |= right_operand_done;  // the operand just completed was the right-hand one
    }
}

}  // namespace postfix_to_prefix
