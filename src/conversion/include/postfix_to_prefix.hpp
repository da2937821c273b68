// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include "postfix_to_prefix_version.hpp"

namespace postfix_to_prefix {

// True for the five binary operators + - * / ^. Every other byte, whatever it means
// elsewhere, is an operand of its own.
[[nodiscard]] constexpr bool is_operator(char symbol) noexcept {
    return symbol == '+' || symbol == '-' || symbol == '*' || symbol == '/' || symbol == '^';
}

// Converts a postfix expression (operands first, each operator after its two operands) into
// prefix form (each operator before its two operands): "ab+c*" becomes "*+abc".
//
// Every byte is one symbol; there are no separators. When the expression holds more than one
// complete sub-expression (surplus operands), the last one is converted and the others are
// dropped: "ab+c" gives "c".
//
// Throws std::invalid_argument for an empty expression, and for one in which an operator meets
// fewer than two operands, naming the first such operator and its position counted from 1.
// Runs in time and memory linear in the length of the expression.
[[nodiscard]] std::string convert_to_prefix(const std::string& postfix_expr);

// The same conversion, with the same result and the same errors, written into the expression's
// own buffer, which is returned: no second buffer as long as the expression. After an error the
// string passed in holds unspecified bytes.
[[nodiscard]] std::string convert_to_prefix(std::string&& postfix_expr);

}  // namespace postfix_to_prefix
