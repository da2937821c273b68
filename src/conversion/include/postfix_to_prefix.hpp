// SPDX-License-Identifier: MIT

#pragma once

// The postfix-to-prefix conversion library. The header, and the two headers it includes (the
// version, and the marks of the library's interface), need C++17.
//
//     #include <postfix_to_prefix.hpp>
//
//     if (const auto result = postfix_to_prefix::try_convert_to_prefix("ab+c*")) {
//         std::cout << result.prefix() << '\n';  // *+abc
//     } else {
//         std::cerr << result.message() << '\n';  // also result.error(), result.position()
//     }
//
//     try {
//         std::cout << postfix_to_prefix::convert_to_prefix("ab+c*") << '\n';  // *+abc
//     } catch (const postfix_to_prefix::malformed_expression& error) {
//         std::cerr << error.what() << '\n';  // also error.error(), error.position()
//     }
//
// Two sets of overloads of the same conversion: try_convert_to_prefix returns its outcome, the
// prefix form or why there is none, and convert_to_prefix returns the prefix form and throws
// malformed_expression when there is none. Compiled without exceptions (GCC's and Clang's
// -fno-exceptions, MSVC without /EHsc or with _HAS_EXCEPTIONS=0), the header declares
// try_convert_to_prefix alone, and POSTFIX_TO_PREFIX_EXCEPTIONS is 0 (1 with exceptions).
//
// Thread safety: the functions change nothing but their own working memory and, in the in-place
// overloads (std::string&&), the string passed to them. The one thing they keep between calls, the
// processor's fastest scans, is chosen once, at the first call, in a thread-safe way. So calls
// may run in several threads at once, each on a string of its own or on one that no thread
// changes meanwhile.
//
// Errors: malformed_expression, a std::invalid_argument, from convert_to_prefix for an expression
// that has no prefix form; from both, std::bad_alloc when memory runs out, and
// std::length_error when a std::string_view or a C string is longer than std::string::max_size()
// (the result could not be held). Nothing else is thrown.
//
// Cost: time and memory linear in the length of the expression, the same for an expression that
// has no prefix form. Beside the result (the in-place overloads' is their argument's buffer), the
// working memory is a fraction of that length: a byte for each of the top 64 Ki operators on the
// stack, four bits or less for each of the others.

// MSVC gives the standard it compiles for in _MSVC_LANG: its __cplusplus stays 199711L unless
// /Zc:__cplusplus is given.
#if (defined(_MSVC_LANG) && _MSVC_LANG < 201703L) || (!defined(_MSVC_LANG) && __cplusplus < 201703L)
#error "postfix_to_prefix.hpp needs C++17 or later (such as -std=c++17 or /std:c++17)"
#else

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "postfix_to_prefix_export.hpp"
#include "postfix_to_prefix_version.hpp"

// Whether this translation unit is compiled with exceptions, and so sees convert_to_prefix. MSVC
// says so with _CPPUNWIND (/EHsc), its standard library with _HAS_EXCEPTIONS (from <string>);
// GCC and Clang with __cpp_exceptions or __EXCEPTIONS.
#if defined(_MSC_VER)
#if defined(_CPPUNWIND) && (!defined(_HAS_EXCEPTIONS) || _HAS_EXCEPTIONS)
#define POSTFIX_TO_PREFIX_EXCEPTIONS 1
#else
#define POSTFIX_TO_PREFIX_EXCEPTIONS 0
#endif
#elif defined(__cpp_exceptions) || defined(__EXCEPTIONS)
#define POSTFIX_TO_PREFIX_EXCEPTIONS 1
#else
#define POSTFIX_TO_PREFIX_EXCEPTIONS 0
#endif

namespace postfix_to_prefix {

// True for the five binary operators + - * / ^. Every other byte, whatever it means
// elsewhere, is an operand of its own.
[[nodiscard]] constexpr bool is_operator(char symbol) noexcept {
    return symbol == '+' || symbol == '-' || symbol == '*' || symbol == '/' || symbol == '^';
}

// Why an expression has no prefix form, or none when it has one: the same in a result of
// try_convert_to_prefix and in malformed_expression. Its values stay as numbered here.
enum class conversion_error : unsigned char {
    none = 0,              // converted
    empty_expression = 1,  // no symbol at all; position() is 0
    missing_operand = 2,   // an operator meets fewer than two operands; position() is where
};

#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4275)  // a DLL's class derived from the standard library's
#endif

// Thrown for an expression that has no prefix form. For an operator that meets fewer than two
// operands, the first such one: position() is where it stands, counted from 1, symbol() is the
// operator, and what() reads "malformed expression: operator 'X' at position N has fewer than
// two operands". For the empty expression, position() is 0, symbol() is '\0' and what() reads
// "empty expression". error() tells the two apart: missing_operand or empty_expression, never
// none. It holds the message, as every std::invalid_argument does, and the two
// values; copying it never throws. Its type information, which a catch matches, is the library's
// own and visible to every module, so that an error thrown in one shared library is caught as
// malformed_expression in another.
class POSTFIX_TO_PREFIX_EXPORT_CLASS malformed_expression : public std::invalid_argument {
  public:
    // The message follows from the position and the operator; position 0 is the empty
    // expression's.
    malformed_expression(std::size_t position, char symbol);
    malformed_expression(const malformed_expression&) = default;
    malformed_expression(malformed_expression&&) = default;
    malformed_expression& operator=(const malformed_expression&) = default;
    malformed_expression& operator=(malformed_expression&&) = default;
    ~malformed_expression() override;  // in the library, with the type information

    [[nodiscard]] std::size_t position() const noexcept { return position_; }
    [[nodiscard]] char symbol() const noexcept { return symbol_; }
    [[nodiscard]] conversion_error error() const noexcept {
        return position_ == 0 ? conversion_error::empty_expression
                              : conversion_error::missing_operand;
    }

  private:
    std::size_t position_;
    char symbol_;
};

#if defined(_MSC_VER)
#pragma warning(pop)
#endif

namespace detail {
struct conversion_result_access;  // the library's own, which alone makes results
}  // namespace detail

// The outcome of try_convert_to_prefix: the prefix form, or where the expression fails, with
// the values that malformed_expression would carry.
class [[nodiscard]] conversion_result {
  public:
    // True when the expression was converted.
    explicit operator bool() const noexcept { return converted_; }

    // The prefix form, empty when there is none. From an rvalue result the string is moved out,
    // so that `std::string prefix = try_convert_to_prefix(...).prefix();` copies nothing.
    [[nodiscard]] const std::string& prefix() const& noexcept { return prefix_; }
    [[nodiscard]] std::string prefix() && noexcept { return std::move(prefix_); }

    // When there is no prefix form, as malformed_expression's: the position of the first
    // operator that meets fewer than two operands, counted from 1, and that operator; 0 and '\0'
    // for the empty expression. When the expression was converted, 0 and '\0' too: it is the
    // result's bool that tells.
    [[nodiscard]] std::size_t position() const noexcept { return position_; }
    [[nodiscard]] char symbol() const noexcept { return symbol_; }

    // How many complete expressions stood before the converted one, and were dropped (surplus
    // operands): 0 for "ab+c*", 1 for "ab+c", 2 for "abc+d" ("a" and "bc+"). 0 when the
    // expression was not converted. A caller that refuses surplus operands refuses a result
    // whose surplus() is not 0.
    [[nodiscard]] std::size_t surplus() const noexcept { return surplus_; }

    // Why there is no prefix form: empty_expression or missing_operand; none when the expression
    // was converted. Told by what the result already holds, so that it costs nothing to keep.
    [[nodiscard]] conversion_error error() const noexcept {
        if (converted_) {
            return conversion_error::none;
        }
        return position_ == 0 ? conversion_error::empty_expression
                              : conversion_error::missing_operand;
    }

    // The text that malformed_expression's what() gives for the same failure, "malformed
    // expression: operator '-' at position 4 has fewer than two operands" or "empty expression";
    // the empty string when the expression was converted. Made at each call, so that a caller
    // without exceptions has it too; it throws only std::bad_alloc.
    [[nodiscard]] POSTFIX_TO_PREFIX_EXPORT std::string message() const;

  private:
    friend struct detail::conversion_result_access;
    conversion_result() = default;

    std::string prefix_;
    std::size_t position_ = 0;
    std::size_t surplus_ = 0;
    char symbol_ = '\0';
    bool converted_ = false;
};

// Converts a postfix expression into prefix form, "ab+c*" into "*+abc", and returns the outcome,
// without an exception for an expression that has no prefix form: that costs about as much as a
// conversion does. It throws only std::bad_alloc and std::length_error (see Errors above).
//
// Every byte is one symbol, a NUL byte too; there are no separators. When the expression holds
// more than one complete sub-expression (surplus operands), the last one is converted and the
// others are dropped, counted by surplus(): "ab+c" gives "c", with surplus() 1. An operator short
// of operands among the dropped ones still fails the whole expression. The expression is only
// read, and the result is a new string. Bytes at a pointer with a length go as
// std::string_view(data, length) (a braced {data, length} would fit the std::string overloads
// as well).
[[nodiscard]] POSTFIX_TO_PREFIX_EXPORT conversion_result
try_convert_to_prefix(std::string_view postfix_expr);

// The same, for a std::string, which is read in place rather than copied.
[[nodiscard]] POSTFIX_TO_PREFIX_EXPORT conversion_result
try_convert_to_prefix(const std::string& postfix_expr);

// The same, for a NUL-terminated string (a string literal, argv[i]), so that such an argument
// picks one overload unambiguously. A null pointer is taken as the empty expression, as
// std::string_view(nullptr, 0) is one; a literal nullptr (or 0, or NULL) does not compile.
[[nodiscard]] POSTFIX_TO_PREFIX_EXPORT conversion_result
try_convert_to_prefix(const char* postfix_expr);
conversion_result try_convert_to_prefix(std::nullptr_t) = delete;

// The same conversion, with the same outcomes, written into the expression's own buffer, which
// the result then holds: no second buffer as long as the expression. When there is no prefix
// form, the string passed in keeps its buffer, holding unspecified bytes.
[[nodiscard]] POSTFIX_TO_PREFIX_EXPORT conversion_result
try_convert_to_prefix(std::string&& postfix_expr);

#if POSTFIX_TO_PREFIX_EXCEPTIONS

// Converts a postfix expression into prefix form, as try_convert_to_prefix does, and returns the
// prefix form: the same conversion, with the same rules and the same cost. An expression that has
// none throws malformed_expression, with the position and the operator that
// try_convert_to_prefix's result would give.
[[nodiscard]] POSTFIX_TO_PREFIX_EXPORT std::string convert_to_prefix(std::string_view postfix_expr);

// The same, for a std::string, which is read in place rather than copied.
[[nodiscard]] POSTFIX_TO_PREFIX_EXPORT std::string convert_to_prefix(
    const std::string& postfix_expr);

// The same, for a NUL-terminated string (a string literal, argv[i]), so that such an argument
// picks one overload unambiguously. A null pointer is taken as the empty expression, as
// std::string_view(nullptr, 0) is one: it throws malformed_expression, position 0. A literal
// nullptr (or 0, or NULL) does not compile.
[[nodiscard]] POSTFIX_TO_PREFIX_EXPORT std::string convert_to_prefix(const char* postfix_expr);
std::string convert_to_prefix(std::nullptr_t) = delete;

// The same conversion, with the same result and the same errors, written into the expression's
// own buffer, which is returned: no second buffer as long as the expression. After an error the
// string passed in holds unspecified bytes.
[[nodiscard]] POSTFIX_TO_PREFIX_EXPORT std::string convert_to_prefix(std::string&& postfix_expr);

#endif  // POSTFIX_TO_PREFIX_EXCEPTIONS

}  // namespace postfix_to_prefix

#endif  // C++17
