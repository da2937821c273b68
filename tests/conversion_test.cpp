// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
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
using postfix_to_prefix::convert_to_prefix;
using postfix_to_prefix::is_operator;
using postfix_to_prefix::malformed_expression;

// Shows control and high bytes legibly in failure messages.
std::string printable(std::string_view bytes) {
    std::string shown;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x21 && value < 0x7F) {
            shown += byte;
        } else {
            constexpr std::string_view hex = "0123456789abcdef";
            shown += "\\x";
            shown += hex[value >> 4U];
            shown += hex[value & 0xFU];
        }
    }
    return shown;
}

// The overloads of the conversion: the expression passed by const& (const std::string&), as a
// view (std::string_view), or by && (std::string&&) to be converted in its own buffer. Every case
// runs through all three, which must agree byte for byte. The view is of the front of a longer
// buffer, whose bytes past it would change the answer if they were read.
enum class conversion_overload { by_const_ref, by_view, by_rvalue };

std::string convert(conversion_overload overload, const std::string& postfix_expr) {
    switch (overload) {
        case conversion_overload::by_const_ref:
            return convert_to_prefix(postfix_expr);
        case conversion_overload::by_view: {
            const std::string buffer = postfix_expr + "+-";
            return convert_to_prefix(std::string_view(buffer.data(), postfix_expr.size()));
        }
        case conversion_overload::by_rvalue:
            break;
    }
    std::string moved = postfix_expr;
    return convert_to_prefix(std::move(moved));
}

constexpr std::array all_overloads = {conversion_overload::by_const_ref,
                                      conversion_overload::by_view, conversion_overload::by_rvalue};

std::string overload_name(conversion_overload overload) {
    switch (overload) {
        case conversion_overload::by_const_ref:
            return "ByConstRef";
        case conversion_overload::by_view:
            return "ByView";
        case conversion_overload::by_rvalue:
            break;
    }
    return "ByRvalue";
}

// The result shown printable, or the message thrown for a malformed expression.
std::string outcome(conversion_overload overload, const std::string& postfix_expr) {
    try {
        return printable(convert(overload, postfix_expr));
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
}

// What a malformed expression throws, as the caller can tell it.
struct rejection {
    std::size_t position;
    char symbol;
    std::string message;

    bool operator==(const rejection& other) const {
        return position == other.position && symbol == other.symbol && message == other.message;
    }
};

void PrintTo(const rejection& thrown, std::ostream* out) {
    *out << "position " << thrown.position << ", symbol " << printable({&thrown.symbol, 1})
         << ", \"" << thrown.message << '"';
}

// What the conversion throws; it must throw a malformed_expression.
rejection rejection_of(conversion_overload overload, const std::string& postfix_expr) {
    try {
        static_cast<void>(convert(overload, postfix_expr));
    } catch (const malformed_expression& error) {
        return {error.position(), error.symbol(), error.what()};
    }
    ADD_FAILURE() << printable(postfix_expr) << " was not rejected";
    return {};
}

void PrintTo(conversion_overload overload, std::ostream* out) { *out << overload_name(overload); }

std::string test_name(const testing::TestParamInfo<conversion_overload>& info) {
    return overload_name(info.param);
}

TEST(IsOperator, TrueForExactlyTheFiveOperatorBytes) {
    for (int value = -128; value < 128; ++value) {
        const char symbol = static_cast<char>(value);
        const bool expected = all_operators.find(symbol) != std::string_view::npos;
        EXPECT_EQ(is_operator(symbol), expected) << "byte " << value;
    }
}

struct conversion_case {
    std::string postfix;
    std::string prefix;
};

void PrintTo(const conversion_case& example, std::ostream* out) {
    *out << printable(example.postfix);
}

class ConvertsToPrefix : public testing::TestWithParam<conversion_case> {};

TEST_P(ConvertsToPrefix, GivesTheExpectedPrefixFormByEveryOverload) {
    const auto& [postfix, prefix] = GetParam();
    for (const conversion_overload overload : all_overloads) {
        EXPECT_EQ(outcome(overload, postfix), printable(prefix))
            << printable(postfix) << ' ' << testing::PrintToString(overload);
    }
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamplesAndEdgeCases, ConvertsToPrefix,
    testing::Values(conversion_case{"ab+", "+ab"}, conversion_case{"ab+c*", "*+abc"},
                    conversion_case{"abc*+", "+a*bc"}, conversion_case{"ab-c/", "/-abc"},
                    conversion_case{"ab+cd-*", "*+ab-cd"}, conversion_case{"abc^^", "^a^bc"},
                    conversion_case{"123++", "+1+23"}, conversion_case{"xy/z^w-", "-^/xyzw"},
                    // a lone operand
                    conversion_case{"a", "a"},
                    // surplus operands: the last complete sub-expression is the result
                    conversion_case{"ab", "b"}, conversion_case{"ab+c", "c"},
                    conversion_case{"ab+cd", "d"}, conversion_case{"ab+cd*", "*cd"},
                    // operand order of non-commutative operators
                    conversion_case{"ab-", "-ab"}, conversion_case{"ab/", "/ab"},
                    // digits are separate operands; any other byte is an operand too
                    conversion_case{"12+", "+12"}, conversion_case{"ab%", "%"},
                    conversion_case{"(a+", "+(a"}, conversion_case{"\x80\xff+", "+\x80\xff"},
                    conversion_case{"\0a+"s, "+\0a"s}, conversion_case{"a\tb+", "+\tb"}));

struct malformed_case {
    std::string postfix;
    char op;
    std::size_t position;
};

void PrintTo(const malformed_case& example, std::ostream* out) {
    *out << printable(example.postfix);
}

class RejectsMalformed : public testing::TestWithParam<malformed_case> {};

// The operator and its position, in the exception's values and in its message; a catch of
// std::invalid_argument, as before malformed_expression was there, gets the same message.
TEST_P(RejectsMalformed, NamesTheFirstOperatorShortOfOperandsByEveryOverload) {
    const auto& [postfix, op, position] = GetParam();
    for (const conversion_overload overload : all_overloads) {
        EXPECT_EQ(rejection_of(overload, postfix),
                  (rejection{position, op, malformed_message(op, position)}))
            << printable(postfix) << ' ' << testing::PrintToString(overload);
        EXPECT_EQ(outcome(overload, postfix), malformed_message(op, position))
            << printable(postfix) << ' ' << testing::PrintToString(overload);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OperatorsShortOfOperands, RejectsMalformed,
    testing::Values(malformed_case{"+", '+', 1}, malformed_case{"a+", '+', 2},
                    malformed_case{"ab+-", '-', 4}, malformed_case{"a+b-", '+', 2},
                    malformed_case{"ab^^c", '^', 4}, malformed_case{"abc+-/", '/', 6},
                    malformed_case{"ab+c*/de", '/', 6}, malformed_case{"+abc+", '+', 1},
                    // more operators than a well-formed expression of that length holds
                    malformed_case{"a//-*", '/', 2}, malformed_case{"+++++", '+', 1},
                    // the position counts every byte before it, a NUL byte too
                    malformed_case{"\0\0\0^^^"s, '^', 6}));

static_assert(std::is_base_of_v<std::invalid_argument, malformed_expression>);
// What a handler copies out of it cannot fail.
static_assert(std::is_nothrow_copy_constructible_v<malformed_expression>);

class Conversion : public testing::TestWithParam<conversion_overload> {};

TEST_P(Conversion, RejectsTheEmptyExpression) {
    EXPECT_EQ(rejection_of(GetParam(), ""), (rejection{0, '\0', "empty expression"}));
    EXPECT_EQ(outcome(GetParam(), ""), "empty expression");
}

// One random expression of the given kind: 0 and 1 are single trees, 2 has surplus operands,
// 3 is a tree with bytes overwritten at random, which mostly breaks it.
std::string random_expression(std::mt19937_64& engine, int kind) {
    std::string non_operators;
    for (int value = 0; value < 256; ++value) {
        if (all_operators.find(static_cast<char>(value)) == std::string_view::npos) {
            non_operators += static_cast<char>(value);
        }
    }
    std::uniform_int_distribution<std::size_t> operator_count(0, 40);
    std::string postfix;
    switch (kind) {
        case 0:
            return random_tree(engine, operator_count(engine));
        case 1:
            return random_tree(engine, operator_count(engine), non_operators);
        case 2:
            for (int tree = 0; tree < 3; ++tree) {
                postfix += random_tree(engine, operator_count(engine) / 4, non_operators);
            }
            return postfix;
        default:
            postfix = random_tree(engine, operator_count(engine));
            std::uniform_int_distribution<std::size_t> where(0, postfix.size() - 1);
            std::uniform_int_distribution<std::size_t> which_operator(0, all_operators.size() - 1);
            std::uniform_int_distribution<int> any_byte(0, 255);
            postfix[where(engine)] = all_operators[which_operator(engine)];
            postfix[where(engine)] = static_cast<char>(any_byte(engine));
            return postfix;
    }
}

testing::AssertionResult agrees_with_model(conversion_overload overload,
                                           const std::string& postfix) {
    const model_outcome expected = convert_with_string_stack(postfix);
    if (!expected.prefix) {
        const std::size_t position = expected.fault_position;
        const rejection expected_rejection{position, postfix[position - 1],
                                           malformed_message(postfix[position - 1], position)};
        const rejection thrown = rejection_of(overload, postfix);
        if (thrown == expected_rejection) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << printable(postfix) << " gave " << testing::PrintToString(thrown) << " instead of "
               << testing::PrintToString(expected_rejection);
    }
    const std::string expected_answer = printable(*expected.prefix);
    const std::string answer = outcome(overload, postfix);
    if (answer == expected_answer) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << printable(postfix) << " gave " << answer << " instead of " << expected_answer;
}

// Random expressions of every kind against the model: well formed, with surplus operands, and
// malformed, over all 256 byte values.
TEST_P(Conversion, MatchesTheStringStackModelOnRandomExpressions) {
    std::mt19937_64 engine(20261222);
    std::uniform_int_distribution<int> kind(0, 3);
    for (int round = 0; round < 4000; ++round) {
        ASSERT_TRUE(agrees_with_model(GetParam(), random_expression(engine, kind(engine))));
    }
}

// A million nested operators would overflow the call stack of a recursive conversion.
TEST_P(Conversion, ConvertsDeepExpressionsWithoutRecursion) {
    constexpr std::size_t depth = 1'000'000;

    std::string left_deep = "a";
    std::string right_deep(depth + 1, 'a');
    for (std::size_t i = 0; i < depth; ++i) {
        left_deep += "b+";
        right_deep += '-';
    }
    std::string left_deep_prefix = std::string(depth, '+') + "a" + std::string(depth, 'b');
    std::string right_deep_prefix;
    for (std::size_t i = 0; i < depth; ++i) {
        right_deep_prefix += "-a";
    }
    right_deep_prefix += 'a';

    EXPECT_TRUE(convert(GetParam(), left_deep) == left_deep_prefix);
    EXPECT_TRUE(convert(GetParam(), right_deep) == right_deep_prefix);
}

INSTANTIATE_TEST_SUITE_P(EveryOverload, Conversion, testing::ValuesIn(all_overloads), test_name);

// Passed by &&, the expression's own buffer becomes the result, with or without surplus in front.
TEST(RvalueConversion, ReturnsTheExpressionsOwnBuffer) {
    const std::string chain = left_deep_chain(100);
    for (const std::string& surplus : {""s, "xyz*"s}) {
        std::string postfix = surplus + chain;
        // Only the address is kept and compared, never read through.
        const auto buffer = reinterpret_cast<std::uintptr_t>(postfix.data());
        const std::string prefix = convert_to_prefix(std::move(postfix));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(prefix.data()), buffer) << "surplus " << surplus;
        EXPECT_EQ(prefix, convert_to_prefix(chain));
    }
}

// The version header holds the version the build was configured with, its numbers as integers
// that the preprocessor can compare.
#if POSTFIX_TO_PREFIX_VERSION_MAJOR < 1
#error "POSTFIX_TO_PREFIX_VERSION_MAJOR is not a version number"
#endif

TEST(Version, IsTheVersionTheBuildWasConfiguredWith) {
    constexpr int major = POSTFIX_TO_PREFIX_VERSION_MAJOR;
    constexpr int minor = POSTFIX_TO_PREFIX_VERSION_MINOR;
    constexpr int patch = POSTFIX_TO_PREFIX_VERSION_PATCH;
    EXPECT_EQ(std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch),
              POSTFIX_TO_PREFIX_CONFIGURED_VERSION);
    EXPECT_STREQ(POSTFIX_TO_PREFIX_VERSION, POSTFIX_TO_PREFIX_CONFIGURED_VERSION);
}

}  // namespace
