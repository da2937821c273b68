// SPDX-License-Identifier: MIT
// try_convert_to_prefix, the function that reports rather than throws: in every overload, its
// results, its failures with their positions, operators, kinds and messages, and its count of
// surplus expressions; that it agrees with convert_to_prefix and with the model; and what the
// in-place overload does with the string's buffer.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <postfix_to_prefix.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "expression_shapes.hpp"
#include "string_stack_model.hpp"

namespace {

using namespace std::string_literals;
using postfix_to_prefix::conversion_error;
using postfix_to_prefix::conversion_result;
using postfix_to_prefix::convert_to_prefix;
using postfix_to_prefix::malformed_expression;
using postfix_to_prefix::try_convert_to_prefix;

// The four overloads. The view is of the front of a longer buffer, whose bytes past it would
// change the outcome if they were read; the C string overload takes only expressions without a
// NUL byte.
enum class try_overload { by_view, by_const_ref, by_c_string, by_rvalue };

constexpr std::array all_try_overloads = {try_overload::by_view, try_overload::by_const_ref,
                                          try_overload::by_c_string, try_overload::by_rvalue};

const char* overload_name(try_overload overload) {
    switch (overload) {
        case try_overload::by_view:
            return "by view";
        case try_overload::by_const_ref:
            return "by const&";
        case try_overload::by_c_string:
            return "by C string";
        case try_overload::by_rvalue:
            break;
    }
    return "by &&";
}

bool overload_takes(try_overload overload, const std::string& postfix) {
    return overload != try_overload::by_c_string || postfix.find('\0') == std::string::npos;
}

conversion_result try_by_overload(try_overload overload, const std::string& postfix) {
    switch (overload) {
        case try_overload::by_view: {
            const std::string buffer = postfix + "+-";
            return try_convert_to_prefix(std::string_view(buffer.data(), postfix.size()));
        }
        case try_overload::by_const_ref:
            return try_convert_to_prefix(postfix);
        case try_overload::by_c_string:
            return try_convert_to_prefix(postfix.c_str());
        case try_overload::by_rvalue:
            break;
    }
    std::string moved = postfix;
    return try_convert_to_prefix(std::move(moved));
}

// Everything a result tells, for comparing and printing.
struct outcome {
    bool converted = false;
    std::string prefix;
    std::size_t position = 0;
    char symbol = '\0';
    std::size_t surplus = 0;

    bool operator==(const outcome& other) const {
        return converted == other.converted && prefix == other.prefix &&
               position == other.position && symbol == other.symbol && surplus == other.surplus;
    }
};

outcome converted(std::string prefix, std::size_t surplus) {
    return {true, std::move(prefix), 0, '\0', surplus};
}

outcome malformed(std::size_t position, char symbol) { return {false, "", position, symbol, 0}; }

outcome outcome_of(const conversion_result& result) {
    return {static_cast<bool>(result), result.prefix(), result.position(), result.symbol(),
            result.surplus()};
}

std::string shown(std::string_view bytes) {
    constexpr std::size_t most = 40;
    std::string text;
    for (const char byte : bytes.substr(0, most)) {
        text += byte == '\0' ? "\\0"s : std::string(1, byte);
    }
    return bytes.size() > most ? text + "... (" + std::to_string(bytes.size()) + " bytes)" : text;
}

void PrintTo(const outcome& result, std::ostream* out) {
    if (result.converted) {
        *out << "converted to \"" << shown(result.prefix) << "\", surplus " << result.surplus;
    } else {
        *out << "malformed at " << result.position << " (" << shown({&result.symbol, 1})
             << "), prefix \"" << shown(result.prefix) << "\", surplus " << result.surplus;
    }
}

struct try_case {
    std::string postfix;
    outcome expected;
};

void PrintTo(const try_case& example, std::ostream* out) { *out << shown(example.postfix); }

class TryConvertToPrefix : public testing::TestWithParam<try_case> {};

// Every field of the result, in every overload: on success the prefix form and the surplus, with
// position 0 and symbol '\0'; on failure no prefix form, no surplus, and the position and the
// operator that convert_to_prefix's exception carries.
TEST_P(TryConvertToPrefix, ReportsTheOutcomeInEveryOverload) {
    const auto& [postfix, expected] = GetParam();
    for (const try_overload overload : all_try_overloads) {
        if (overload_takes(overload, postfix)) {
            EXPECT_EQ(outcome_of(try_by_overload(overload, postfix)), expected)
                << overload_name(overload);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Converted, TryConvertToPrefix,
    testing::Values(try_case{"a", converted("a", 0)}, try_case{"ab+", converted("+ab", 0)},
                    try_case{"ab+c*", converted("*+abc", 0)},
                    try_case{"xy/z^w-", converted("-^/xyzw", 0)},
                    try_case{"\0a+"s, converted("+\0a"s, 0)},
                    try_case{left_deep_chain(100'000),
                             converted(convert_to_prefix(left_deep_chain(100'000)), 0)}));

// The complete expressions before the converted one, each counted once however large: operands
// alone, whole trees, and more than the 64 Ki operators the scans keep a byte each.
INSTANTIATE_TEST_SUITE_P(
    SurplusCounted, TryConvertToPrefix,
    testing::Values(try_case{"ab", converted("b", 1)}, try_case{"ab+c", converted("c", 1)},
                    try_case{"abc+d", converted("d", 2)}, try_case{"abc", converted("c", 2)},
                    try_case{"abcd+", converted("+cd", 2)}, try_case{"ab+cd*", converted("*cd", 1)},
                    try_case{"ab+cd-e", converted("e", 2)},
                    try_case{"\0\0a+"s, converted("+\0a"s, 1)},
                    try_case{left_deep_chain(100'000) + "xy*", converted("*xy", 1)},
                    try_case{std::string(100'000, 'a') + "b", converted("b", 100'000)},
                    try_case{std::string(70'000, 'a') + right_deep_chain(70'000),
                             converted(convert_to_prefix(right_deep_chain(70'000)), 70'000)}));

// The empty expression; an operator short of operands in the converted expression, where the
// scan runs out; more operators than a well-formed expression of that length holds, which the
// in-place overload rejects before it converts; and one among the surplus, which the conversion of
// the last expression alone would not see.
INSTANTIATE_TEST_SUITE_P(
    Malformed, TryConvertToPrefix,
    testing::Values(try_case{"", malformed(0, '\0')}, try_case{"+", malformed(1, '+')},
                    try_case{"a+", malformed(2, '+')}, try_case{"ab+-", malformed(4, '-')},
                    try_case{"a+b-", malformed(2, '+')}, try_case{"+abc+", malformed(1, '+')},
                    try_case{"a//-*", malformed(2, '/')}, try_case{"+++++", malformed(1, '+')},
                    try_case{"\0\0\0^^^"s, malformed(6, '^')}, try_case{"ab^^c", malformed(4, '^')},
                    try_case{"ab+c*/de", malformed(6, '/')},
                    try_case{"a+" + left_deep_chain(100'000), malformed(2, '+')},
                    try_case{std::string(70'000, 'a') + std::string(70'000, '*'),
                             malformed(140'000, '*')}));

// The kind of error and the message, as a result or an exception tells them.
struct kind_and_message {
    conversion_error error;
    std::string message;

    bool operator==(const kind_and_message& other) const {
        return error == other.error && message == other.message;
    }
};

void PrintTo(const kind_and_message& told, std::ostream* out) {
    *out << "kind " << static_cast<int>(told.error) << ", \"" << told.message << '"';
}

kind_and_message told_by(const conversion_result& result) {
    return {result.error(), result.message()};
}

kind_and_message told_by_convert_to_prefix(const std::string& postfix) {
    try {
        static_cast<void>(convert_to_prefix(postfix));
        return {conversion_error::none, ""};
    } catch (const malformed_expression& thrown) {
        return {thrown.error(), thrown.what()};
    }
}

struct error_case {
    std::string postfix;
    kind_and_message expected;
};

void PrintTo(const error_case& example, std::ostream* out) { *out << shown(example.postfix); }

class ErrorKindAndMessage : public testing::TestWithParam<error_case> {};

// The kind of error and its message, in every overload, are what convert_to_prefix's exception says
// for the same expression: its error() and its what(); none and the empty string where it
// converts, surplus or not.
TEST_P(ErrorKindAndMessage, AreTheExceptionsInEveryOverload) {
    const auto& [postfix, expected] = GetParam();
    for (const try_overload overload : all_try_overloads) {
        if (overload_takes(overload, postfix)) {
            EXPECT_EQ(told_by(try_by_overload(overload, postfix)), expected)
                << overload_name(overload);
        }
    }
    EXPECT_EQ(told_by_convert_to_prefix(postfix), expected);
}

kind_and_message short_of_operands_at(char symbol, std::size_t position) {
    return {conversion_error::missing_operand, "malformed expression: operator '"s + symbol +
                                                   "' at position " + std::to_string(position) +
                                                   " has fewer than two operands"};
}

// Positions of one digit and of several, with zeros among them, and one that only the check of
// the surplus finds.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ErrorKindAndMessage,
    testing::Values(error_case{"ab+c*", {conversion_error::none, ""}},
                    error_case{"abc+d", {conversion_error::none, ""}},
                    error_case{"", {conversion_error::empty_expression, "empty expression"}},
                    error_case{"+", short_of_operands_at('+', 1)},
                    error_case{"ab+-", short_of_operands_at('-', 4)},
                    error_case{"\0\0\0^^^"s, short_of_operands_at('^', 6)},
                    error_case{"ab+c*/de", short_of_operands_at('/', 6)},
                    error_case{"abcde+++++", short_of_operands_at('+', 10)},
                    error_case{std::string(50, 'a') + std::string(50, '*'),
                               short_of_operands_at('*', 100)},
                    error_case{std::string(70'000, 'a') + std::string(70'000, '^'),
                               short_of_operands_at('^', 140'000)}));

// A random expression: one to four random trees, so that most have surplus expressions, and in
// two of five one byte overwritten at random, which mostly breaks it.
std::string random_expression(std::mt19937_64& engine) {
    std::uniform_int_distribution<std::size_t> operator_count(0, 30);
    std::uniform_int_distribution<int> trees(1, 4);
    std::string postfix;
    for (int tree = trees(engine); tree > 0; --tree) {
        postfix += random_tree(engine, operator_count(engine));
    }
    if (std::bernoulli_distribution(0.4)(engine)) {
        std::uniform_int_distribution<std::size_t> where(0, postfix.size() - 1);
        postfix[where(engine)] =
            static_cast<char>(std::uniform_int_distribution<int>(0, 255)(engine));
    }
    return postfix;
}

outcome model_outcome_of(const std::string& postfix) {
    const model_outcome model = convert_with_string_stack(postfix);
    if (model.prefix) {
        return converted(*model.prefix, model.expressions - 1);
    }
    const std::size_t position = model.fault_position;
    return malformed(position, position == 0 ? '\0' : postfix[position - 1]);
}

// What convert_to_prefix tells, in the same terms.
outcome thrown_outcome_of(const std::string& postfix) {
    try {
        return converted(convert_to_prefix(postfix), 0);
    } catch (const malformed_expression& error) {
        return malformed(error.position(), error.symbol());
    }
}

// Random expressions, well formed, with surplus expressions and malformed: every overload agrees
// with the model, in the prefix form or the failing operator and in the count of expressions, and
// with convert_to_prefix, whose exception carries the same position and operator.
TEST(TryConvertToPrefix, AgreesWithTheModelAndWithConvertToPrefix) {
    std::mt19937_64 engine(20270101);
    for (int round = 0; round < 3000; ++round) {
        const std::string postfix = random_expression(engine);
        const outcome expected = model_outcome_of(postfix);
        for (const try_overload overload : all_try_overloads) {
            if (overload_takes(overload, postfix)) {
                ASSERT_EQ(outcome_of(try_by_overload(overload, postfix)), expected)
                    << shown(postfix) << ' ' << overload_name(overload);
            }
        }
        outcome thrown = thrown_outcome_of(postfix);
        thrown.surplus = expected.surplus;  // which only the result tells
        ASSERT_EQ(thrown, expected) << shown(postfix);
    }
}

// Passed by &&, a string too long for the std::string object itself to hold becomes the result's
// prefix form in its own buffer, which an rvalue result gives up without a copy; when the
// expression fails, the string keeps its buffer.
TEST(TryConvertToPrefixInPlace, TheResultTakesTheBufferOnlyOnSuccess) {
    const std::string chain = left_deep_chain(100);
    std::string postfix = "xyz*" + chain;
    // Only the addresses are kept and compared, never read through.
    const auto buffer = reinterpret_cast<std::uintptr_t>(postfix.data());
    conversion_result result = try_convert_to_prefix(std::move(postfix));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.surplus(), 2U);  // "x" and "yz*"
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(result.prefix().data()), buffer);
    EXPECT_EQ(&result.prefix(), &result.prefix());  // an lvalue result lends its string
    const std::string prefix = std::move(result).prefix();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(prefix.data()), buffer);
    EXPECT_EQ(prefix, convert_to_prefix(chain));

    std::string broken = chain + "+";
    const auto broken_buffer = reinterpret_cast<std::uintptr_t>(broken.data());
    const std::size_t length = broken.size();
    const conversion_result failure = try_convert_to_prefix(std::move(broken));
    EXPECT_EQ(outcome_of(failure), malformed(length, '+'));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(broken.data()), broken_buffer);  // NOLINT: kept
}

static_assert(std::is_same_v<decltype(std::declval<const conversion_result&>().prefix()),
                             const std::string&>);
static_assert(std::is_same_v<decltype(std::declval<conversion_result>().prefix()), std::string>);
static_assert(!std::is_convertible_v<conversion_result, bool>);  // explicit: no result as a number
static_assert(!std::is_default_constructible_v<conversion_result>);  // made by the library alone

// Past std::string::max_size(), both functions throw std::length_error, and only that, before
// they read a byte: the view below is never read.
TEST(TryConvertToPrefix, ThrowsLengthErrorPastTheLongestString) {
    const char byte = 'a';
    const std::string_view too_long(&byte, std::string().max_size() + 1);
    EXPECT_THROW(static_cast<void>(try_convert_to_prefix(too_long)), std::length_error);
    EXPECT_THROW(static_cast<void>(convert_to_prefix(too_long)), std::length_error);
}

}  // namespace
