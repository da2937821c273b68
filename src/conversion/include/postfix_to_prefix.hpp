// SPDX-License-Identifier: MIT

#pragma once

// The postfix-to-prefix conversion library. The header, and the version header it includes,
// need C++17.
//
//     #include <postfix_to_prefix.hpp>
//
//     try {
//         std::cout << postfix_to_prefix::convert_to_prefix("ab+c*") << '\n';  // *+abc
//     } catch (const postfix_to_prefix::malformed_expression& error) {
//         std::cerr << error.what() << '\n';  // also error.position(), error.symbol()
//     }
//
// Thread safety: the functions change nothing but their own working memory and, in the in-place
// form (std::string&&), the string handed to it. The one thing they keep between calls, the
// processor's fastest kernel, is chosen once, at the first call, in a thread-safe way. So calls
// may run in several threads at once, each on a string of its own or on one that no thread
// changes meanwhile.
//
// Errors: malformed_expression, a std::invalid_argument, for an expression that has no prefix
// form; std::bad_alloc when memory runs out; std::length_error when a std::string_view or a
// C string is longer than a std::string can hold (the result could not be held).
//
// Cost: time and memory linear in the length of the expression. Beside the result (the in-place
// form's is its argument's buffer), the working memory is a fraction of that length: a byte for
// each of the innermost 64 Ki operators waiting for operands, four bits or less for each of the
// others.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "postfix_to_prefix_version.hpp"

namespace postfix_to_prefix {

// True for the five binary operators + - * / ^. Every other byte, whatever it means
// elsewhere, is an operand of its own.
[[nodiscard]] constexpr bool is_operator(char symbol) noexcept {
    return symbol == '+' || symbol == '-' || symbol == '*' || symbol == '/' || symbol == '^';
}

// Thrown for an expression that has no prefix form. For an operator that meets fewer than two
// operands, the first such one: position() is where it stands, counted from 1, symbol() is the
// operator, and what() reads "malformed expression: operator 'X' at position N has fewer than
// two operands". For the empty expression, position() is 0, symbol() is '\0' and what() reads
// "empty expression". It holds the message, as every std::invalid_argument does, and the two
// values; copying it never throws.
class malformed_expression : public std::invalid_argument {
  public:
    // The message follows from the position and the operator; position 0 is the empty
    // expression's.
    malformed_expression(std::size_t position, char symbol);

    [[nodiscard]] std::size_t position() const noexcept { return position_; }
    [[nodiscard]] char symbol() const noexcept { return symbol_; }

  private:
    std::size_t position_;
    char symbol_;
};

// Converts a postfix expression into prefix form: "ab+c*" becomes "*+abc".
//
// Every byte is one symbol, a NUL byte too; there are no separators. When the expression holds
// more than one complete sub-expression (surplus operands), the last one is converted and the
// others are dropped: "ab+c" gives "c". The expression is only read, and the result is a new
// string. Bytes at a pointer with a length go as std::string_view(data, length) (a braced
// {data, length} would fit the std::string forms as well).
[[nodiscard]] std::string convert_to_prefix(std::string_view postfix_expr);

// The same, for a std::string, which is read in place rather than copied.
[[nodiscard]] std::string convert_to_prefix(const std::string& postfix_expr);

// The same, for a NUL-terminated string (a string literal, argv[i]), so that such an argument
// picks one form unambiguously. A null pointer is taken as the empty expression, as
// std::string_view(nullptr, 0) is one: it throws malformed_expression, position 0.
[[nodiscard]] std::string convert_to_prefix(const char* postfix_expr);

// The same conversion, with the same result and the same errors, written into the expression's
// own buffer, which is returned: no second buffer as long as the expression. After an error the
// string passed in holds unspecified bytes.
[[nodiscard]] std::string convert_to_prefix(std::string&& postfix_expr);

}  // namespace postfix_to_prefix
