// SPDX-License-Identifier: MIT

#include "postfix_to_prefix.hpp"

#include <cstddef>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "last_subexpression.hpp"
#include "scan_state.hpp"

namespace postfix_to_prefix {
namespace {

std::string message_for(std::size_t position, char symbol) {
    if (position == 0) {
        return "empty expression";
    }
    return "malformed expression: operator '" + std::string(1, symbol) + "' at position " +
           std::to_string(position) + " has fewer than two operands";
}

// The position, counted from 1, of the first operator in postfix_expr[0, end) that finds fewer
// than two complete sub-expressions before it; 0 when there is none.
std::size_t first_operator_short_of_operands(std::string_view postfix_expr, std::size_t end) {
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

[[noreturn]] void throw_short_of_operands(std::string_view postfix_expr, std::size_t position) {
    throw malformed_expression(position, postfix_expr.at(position - 1));
}

// For an expression known to be malformed: names its first operator short of operands.
[[noreturn]] void throw_first_short_of_operands(std::string_view postfix_expr) {
    throw_short_of_operands(postfix_expr,
                            first_operator_short_of_operands(postfix_expr, postfix_expr.size()));
}

// Counts in batches of a fixed size, each with no branch (see operators_in_batch).
std::size_t count_operators(std::string_view postfix_expr) {
    constexpr std::size_t batch = 64;
    const char* const symbols = postfix_expr.data();
    const std::size_t whole_batches_end = postfix_expr.size() / batch * batch;
    std::size_t operators = 0;
    for (std::size_t at = 0; at < whole_batches_end; at += batch) {
        operators += detail::operators_in_batch<batch>(symbols + at);
    }
    for (std::size_t at = whole_batches_end; at < postfix_expr.size(); ++at) {
        operators += detail::one_if_operator(symbols[at]);
    }
    return operators;
}

void check_not_empty(std::string_view postfix_expr) {
    if (postfix_expr.empty()) {
        throw malformed_expression(0, '\0');
    }
}

// Surplus operands before the converted sub-expression are dropped, but an operator among them
// that lacks an operand still makes the whole expression malformed.
void check_surplus(std::string_view postfix_expr, std::size_t surplus_length) {
    if (const std::size_t position = first_operator_short_of_operands(postfix_expr, surplus_length);
        position != 0) {
        throw_short_of_operands(postfix_expr, position);
    }
}

}  // namespace

malformed_expression::malformed_expression(std::size_t position, char symbol)
    : std::invalid_argument(message_for(position, symbol)), position_(position), symbol_(symbol) {}

std::string convert_to_prefix(std::string_view postfix_expr) {
    check_not_empty(postfix_expr);
    const std::size_t length = postfix_expr.size();
    std::string prefix(length, '\0');
    const std::optional<std::size_t> start =
        detail::convert_last_subexpression(postfix_expr.data(), length, prefix.data() + length);
    if (!start) {
        throw_first_short_of_operands(postfix_expr);
    }
    check_surplus(postfix_expr, *start);
    prefix.erase(0, *start);  // the unused front of the buffer, as long as the surplus
    return prefix;
}

std::string convert_to_prefix(const std::string& postfix_expr) {
    return convert_to_prefix(std::string_view(postfix_expr));
}

std::string convert_to_prefix(const char* postfix_expr) {
    // A null pointer holds no symbols: the empty expression, not the undefined behaviour of
    // std::string_view(nullptr).
    return convert_to_prefix(postfix_expr == nullptr ? std::string_view()
                                                     : std::string_view(postfix_expr));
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
    const std::optional<std::size_t> start = detail::convert_last_subexpression(
        postfix_expr.data(), length, postfix_expr.data() + length);
    if (!start) {
        std::terminate();  // cannot happen: with more operands than operators, the scan ends
    }
    // The surplus in front of the sub-expression is never written, so it can still be checked.
    check_surplus(postfix_expr, *start);
    postfix_expr.erase(0, *start);
    return std::move(postfix_expr);
}

}  // namespace postfix_to_prefix
