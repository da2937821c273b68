#include "postfix_to_prefix.hpp"

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace {

// Marks an operator whose right-hand operand is already complete. Operators are ASCII, so the
// high bit of the byte is free to carry that one fact.
constexpr unsigned char right_operand_done = 0x80U;

// Reads the expression left to right, counting the complete sub-expressions an operator would
// find, and throws for the first operator that finds fewer than two.
void check_operands(const std::string& postfix_expr) {
    if (postfix_expr.empty()) {
        throw std::invalid_argument("empty expression");
    }
    std::size_t complete = 0;
    for (std::size_t position = 0; position < postfix_expr.size(); ++position) {
        const char symbol = postfix_expr[position];
        if (!is_operator(symbol)) {
            ++complete;
        } else if (complete < 2) {
            throw std::invalid_argument("malformed expression: operator '" + std::string(1, symbol) +
                                        "' at position " + std::to_string(position + 1) +
                                        " has fewer than two operands");
        } else {
            --complete;  // two operands become one sub-expression
        }
    }
}

}  // namespace

// Read from the back, a postfix expression names each operator first, then its right-hand
// operand, then its left-hand one: the mirror image of prefix order. Writing each operand as it
// is met, and each operator once both its operands are written, from the back of the result
// towards the front, therefore leaves the prefix form. Only operators still waiting for an
// operand are kept, one byte each, so nothing is copied twice and no call recurses.
std::string convert_to_prefix(const std::string& postfix_expr) {
    check_operands(postfix_expr);

    std::string prefix(postfix_expr.size(), '\0');
    std::size_t written_from = prefix.size();  // the result so far is prefix[written_from, end)
    std::vector<unsigned char> waiting;        // operators still missing an operand, innermost last
    waiting.reserve(postfix_expr.size() / 2);

    std::size_t position = postfix_expr.size();
    while (position > 0) {
        --position;
        const char symbol = postfix_expr[position];
        if (is_operator(symbol)) {
            waiting.push_back(static_cast<unsigned char>(symbol));
            continue;
        }
        prefix[--written_from] = symbol;
        // The operand completes a sub-expression, and with it every waiting operator whose
        // right-hand operand was already done.
        while (!waiting.empty() && (waiting.back() & right_operand_done) != 0) {
            prefix[--written_from] = static_cast<char>(waiting.back() & ~right_operand_done);
            waiting.pop_back();
        }
        if (waiting.empty()) {
            break;  // the last sub-expression is whole; anything before it is surplus
        }
        waiting.back() |= right_operand_done;
    }

    // The last sub-expression began at `position`; with surplus operands it is shorter than the
    // input, and the unused front of the buffer goes.
    prefix.erase(0, written_from);
    return prefix;
}
