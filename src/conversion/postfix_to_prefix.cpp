#include "postfix_to_prefix.hpp"

#include <cstddef>
#include <memory>
#include <stdexcept>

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

}  // namespace

// Read from the back, a postfix expression names each operator first, then its right-hand
// operand, then its left-hand one: the mirror image of prefix order. Writing each operand as it
// is met, and each operator once both its operands are written, from the back of the result
// towards the front, therefore leaves the prefix form. Only operators still waiting for an
// operand are kept, one byte each, so nothing is copied twice and no call recurses.
//
// The backward scan takes in exactly the last complete sub-expression; whatever lies before it
// is surplus, and is only checked for operators short of operands. If the scan runs out of input
// first, some operator lacks an operand, and a forward check finds the first such one.
std::string convert_to_prefix(const std::string& postfix_expr) {
    const std::size_t length = postfix_expr.size();
    if (length == 0) {
        throw std::invalid_argument("empty expression");
    }

    std::string prefix(length, '\0');
    char* written_from = prefix.data() + length;  // the result so far is [written_from, end)

    // The operators still missing an operand: the innermost in `top`, the others in `below`.
    // The bottom of the stack is an unmarked sentinel (the first `top`), so that popping needs
    // no test for an empty stack. A well-formed expression keeps at most length / 2 operators
    // waiting, a malformed one up to all of its bytes. Left uninitialised on purpose: only as
    // much of it as the stack reaches is ever touched.
    auto below = std::make_unique_for_overwrite<unsigned char[]>(  // NOLINT(*-avoid-c-arrays)
        length + 1);
    unsigned top = 0;
    std::size_t depth = 0;  // operators waiting

    const char* const first = postfix_expr.data();
    const char* next = first + length;
    while (true) {
        if (next == first) {  // the input ran out: some operator lacks an operand
            throw_short_of_operands(postfix_expr,
                                    first_operator_short_of_operands(postfix_expr, length));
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
            break;  // the last sub-expression is whole
        }
        top |= right_operand_done;  // the operand just completed was the right-hand one
    }

    const auto start = static_cast<std::size_t>(next - first);
    if (const std::size_t position = first_operator_short_of_operands(postfix_expr, start);
        position != 0) {
        throw_short_of_operands(postfix_expr, position);
    }
    prefix.erase(0, start);  // the unused front of the buffer, as long as the surplus
    return prefix;
}
