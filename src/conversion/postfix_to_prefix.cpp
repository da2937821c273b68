// SPDX-License-Identifier: MIT

#include "postfix_to_prefix.hpp"

#include <cstddef>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "last_subexpression.hpp"
#include "scans/scan_state.hpp"

namespace postfix_to_prefix {

// The one maker of results, for the overloads of try_convert_to_prefix.
struct detail::conversion_result_access {
    static conversion_result converted(std::string&& prefix, std::size_t surplus) noexcept {
        conversion_result result;
        result.prefix_ = std::move(prefix);
        result.surplus_ = surplus;
        result.converted_ = true;
        return result;
    }

    // Fails at `position`, counted from 1, the operator there; 0 for the empty expression.
    static conversion_result malformed(std::string_view postfix_expr,
                                       std::size_t position) noexcept {
        conversion_result result;
        result.position_ = position;
        result.symbol_ = position == 0 ? '\0' : postfix_expr[position - 1];
        return result;
    }
};

namespace {

using result_access = detail::conversion_result_access;

// The number in decimal, written here, by index, rather than by std::to_string or std::to_chars:
// libstdc++ takes their table of digits from a static of a function template, a GNU-unique
// object, as an unoptimized build takes the comparison of string iterators from an inline
// variable (std::__detail::__synth3way); one such object in a shared object that links this
// library keeps it from being unloaded.
std::string decimal(std::size_t number) {
    constexpr std::size_t base = 10;
    std::string digits(std::numeric_limits<std::size_t>::digits10 + 1, '0');
    std::size_t first = digits.size();
    do {
        --first;
        digits[first] = static_cast<char>('0' + number % base);
        number /= base;
    } while (number != 0);
    digits.erase(0, first);
    return digits;
}

// What malformed_expression::what() and conversion_result::message() read for a failure at
// `position`, counted from 1, the operator there; 0 for the empty expression. Appended piece by
// piece: operator+ on strings is a function template of the standard library's, visible in every
// module, that a compiler may leave out of line and so export from a shared object that links
// this library, where std::string's members come instantiated with the standard library.
std::string message_for(std::size_t position, char symbol) {
    if (position == 0) {
        return "empty expression";
    }
    std::string message = "malformed expression: operator '";
    message.append(1, symbol)
        .append("' at position ")
        .append(decimal(position))
        .append(" has fewer than two operands");
    return message;
}

// What postfix_expr[0, end) holds, read as a stack of complete sub-expressions: the position,
// counted from 1, of the first operator that finds fewer than two of them before it (0 when
// there is none), and otherwise how many of them it leaves.
struct operand_check {
    std::size_t first_short_operator;
    std::size_t complete;
};

operand_check check_operands(std::string_view postfix_expr, std::size_t end) {
    std::size_t complete = 0;
    for (std::size_t position = 0; position < end; ++position) {
        if (!is_operator(postfix_expr[position])) {
            ++complete;
        } else if (complete < 2) {
            return {position + 1, 0};
        } else {
            --complete;  // two operands become one sub-expression
        }
    }
    return {0, complete};
}

// For an expression known to be malformed: names its first operator short of operands.
conversion_result first_short_of_operands(std::string_view postfix_expr) {
    const std::size_t position =
        check_operands(postfix_expr, postfix_expr.size()).first_short_operator;
    if (position == 0) {
        std::terminate();  // cannot happen: the scans run out only where an operator is short
    }
    return result_access::malformed(postfix_expr, position);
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

// Surplus operands before the converted sub-expression are dropped, and counted, but an operator
// among them that lacks an operand still makes the whole expression malformed.
conversion_result with_surplus_checked(std::string_view postfix_expr, std::size_t surplus_length,
                                       std::string&& prefix) {
    const operand_check surplus = check_operands(postfix_expr, surplus_length);
    if (surplus.first_short_operator != 0) {
        return result_access::malformed(postfix_expr, surplus.first_short_operator);
    }
    prefix.erase(0, surplus_length);  // the unused front of the buffer, as long as the surplus
    return result_access::converted(std::move(prefix), surplus.complete);
}

}  // namespace

malformed_expression::malformed_expression(std::size_t position, char symbol)
    : std::invalid_argument(message_for(position, symbol)), position_(position), symbol_(symbol) {}

malformed_expression::~malformed_expression() = default;

std::string conversion_result::message() const {
    if (converted_) {
        return {};
    }
    return message_for(position_, symbol_);
}

conversion_result try_convert_to_prefix(std::string_view postfix_expr) {
    if (postfix_expr.empty()) {
        return result_access::malformed(postfix_expr, 0);
    }
    const std::size_t length = postfix_expr.size();
    std::string prefix(length, '\0');  // std::length_error past max_size()
    const std::optional<std::size_t> start =
        detail::convert_last_subexpression(postfix_expr.data(), length, prefix.data() + length);
    if (!start) {
        return first_short_of_operands(postfix_expr);
    }
    return with_surplus_checked(postfix_expr, *start, std::move(prefix));
}

conversion_result try_convert_to_prefix(const std::string& postfix_expr) {
    return try_convert_to_prefix(std::string_view(postfix_expr));
}

conversion_result try_convert_to_prefix(const char* postfix_expr) {
    // A null pointer holds no symbols: the empty expression, not the undefined behaviour of
    // std::string_view(nullptr).
    return try_convert_to_prefix(postfix_expr == nullptr ? std::string_view()
                                                         : std::string_view(postfix_expr));
}

conversion_result try_convert_to_prefix(std::string&& postfix_expr) {
    if (postfix_expr.empty()) {
        return result_access::malformed(postfix_expr, 0);
    }
    const std::size_t length = postfix_expr.size();
    // Once the scan has overwritten part of the input, the input could no longer tell which
    // operator lacks an operand. The scan only runs out when operands do not outnumber
    // operators, so such an expression is rejected here, while it is still intact.
    if (const std::size_t operators = count_operators(postfix_expr);
        length - operators <= operators) {
        return first_short_of_operands(postfix_expr);
    }
    const std::optional<std::size_t> start = detail::convert_last_subexpression(
        postfix_expr.data(), length, postfix_expr.data() + length);
    if (!start) {
        std::terminate();  // cannot happen: with more operands than operators, the scan ends
    }
    // The surplus in front of the sub-expression is never written, so it can still be checked,
    // through a view of the string that with_surplus_checked reads before it takes the string. On
    // success the result takes the buffer; otherwise the string keeps it.
    return with_surplus_checked(postfix_expr, *start, std::move(postfix_expr));
}

#if POSTFIX_TO_PREFIX_EXCEPTIONS

namespace {

// The throwing overloads: the conversion's prefix form, or its failure as malformed_expression.
std::string prefix_or_throw(conversion_result&& result) {
    if (!result) {
        throw malformed_expression(result.position(), result.symbol());
    }
    return std::move(result).prefix();
}

}  // namespace

std::string convert_to_prefix(std::string_view postfix_expr) {
    return prefix_or_throw(try_convert_to_prefix(postfix_expr));
}

std::string convert_to_prefix(const std::string& postfix_expr) {
    return prefix_or_throw(try_convert_to_prefix(std::string_view(postfix_expr)));
}

std::string convert_to_prefix(const char* postfix_expr) {
    return prefix_or_throw(try_convert_to_prefix(postfix_expr));
}

std::string convert_to_prefix(std::string&& postfix_expr) {
    return prefix_or_throw(try_convert_to_prefix(std::move(postfix_expr)));
}

#endif  // POSTFIX_TO_PREFIX_EXCEPTIONS

}  // namespace postfix_to_prefix
