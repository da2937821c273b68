// SPDX-License-Identifier: MIT
// The block scan against the byte scan, which it must match byte for byte: on every shape, on
// malformed expressions and surplus operands, at lengths around its 4-byte blocks and 16 KiB
// regions, into a buffer of its own and in place, with every way of taking the regions.

#include "scans.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "expression_shapes.hpp"

namespace {

using postfix_to_prefix::detail::convert_last_subexpression_by_blocks;
using postfix_to_prefix::detail::convert_last_subexpression_by_bytes;
using postfix_to_prefix::detail::region_length;
using postfix_to_prefix::detail::region_policy;

// What a scan gives: where the converted sub-expression starts, and the prefix form written.
struct scan_outcome {
    std::optional<std::size_t> start;
    std::string prefix;

    bool operator==(const scan_outcome& other) const {
        return start == other.start && prefix == other.prefix;
    }
};

scan_outcome by_bytes(const std::string& postfix_expr) {
    std::string buffer(postfix_expr.size(), '\0');
    scan_outcome outcome;
    outcome.start = convert_last_subexpression_by_bytes(postfix_expr.data(), postfix_expr.size(),
                                                        buffer.data() + buffer.size());
    if (outcome.start) {
        outcome.prefix = buffer.substr(*outcome.start);
    }
    return outcome;
}

scan_outcome by_blocks(const std::string& postfix_expr, region_policy policy) {
    std::string buffer(postfix_expr.size(), '\0');
    scan_outcome outcome;
    outcome.start = convert_last_subexpression_by_blocks(postfix_expr.data(), postfix_expr.size(),
                                                         buffer.data() + buffer.size(), policy);
    if (outcome.start) {
        outcome.prefix = buffer.substr(*outcome.start);
    }
    return outcome;
}

// In place, inside a larger buffer whose bytes on both sides must survive: a wide store that
// reached past the write position into input not yet read, or in front of the expression, would
// change the result or the guard bytes.
scan_outcome by_blocks_in_place(const std::string& postfix_expr, region_policy policy) {
    constexpr std::size_t guard = 64;
    const std::string guard_bytes(guard, '#');
    std::string buffer = guard_bytes + postfix_expr + guard_bytes;
    char* const expression = buffer.data() + guard;
    scan_outcome outcome;
    outcome.start = convert_last_subexpression_by_blocks(expression, postfix_expr.size(),
                                                         expression + postfix_expr.size(), policy);
    if (outcome.start) {
        outcome.prefix =
            std::string(expression + *outcome.start, postfix_expr.size() - *outcome.start);
    }
    EXPECT_EQ(std::string_view(buffer).substr(0, guard), guard_bytes);
    EXPECT_EQ(std::string_view(buffer).substr(guard + postfix_expr.size()), guard_bytes);
    return outcome;
}

testing::AssertionResult scans_agree(const std::string& postfix_expr) {
    const scan_outcome expected = by_bytes(postfix_expr);
    for (const region_policy policy :
         {region_policy::fastest, region_policy::blocks, region_policy::alternate}) {
        if (!(by_blocks(postfix_expr, policy) == expected) ||
            !(by_blocks_in_place(postfix_expr, policy) == expected)) {
            return testing::AssertionFailure()
                   << "the scans differ on a " << postfix_expr.size() << "-byte expression, "
                   << "region policy " << static_cast<int>(policy);
        }
    }
    return testing::AssertionSuccess();
}

// Lengths around the block size, the stack depth the block path needs, and the region size.
std::vector<std::size_t> lengths_around_boundaries() {
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 80; ++length) {
        lengths.push_back(length);
    }
    for (const std::size_t boundary : {region_length, 2 * region_length, 3 * region_length}) {
        for (std::size_t length = boundary - 5; length <= boundary + 5; ++length) {
            lengths.push_back(length);
        }
    }
    lengths.push_back(200'001);
    return lengths;
}

class ScansAgree : public testing::TestWithParam<std::string> {};

TEST_P(ScansAgree, OnEveryLengthAroundBlocksAndRegions) {
    for (const std::size_t length : lengths_around_boundaries()) {
        const std::string postfix_expr = expression_of_shape(GetParam(), length).value();
        ASSERT_TRUE(scans_agree(postfix_expr)) << GetParam();
    }
}

// Surplus operands in front of the shape (also across a region boundary), and the shape with
// bytes overwritten at random, which mostly breaks it: the same start, or none, and the same
// bytes.
TEST_P(ScansAgree, WithSurplusOperandsAndOnMalformedExpressions) {
    std::mt19937_64 engine(20261223);
    for (const std::size_t length : {41, 1001, 20'001, 70'001}) {
        const std::string shape = expression_of_shape(GetParam(), length).value();
        ASSERT_TRUE(scans_agree("xy+z" + shape)) << GetParam() << ", surplus in front";
        ASSERT_TRUE(scans_agree(shape + expression_of_shape(GetParam(), region_length).value()))
            << GetParam() << ", a surplus expression in front";
        std::uniform_int_distribution<std::size_t> where(0, shape.size() - 1);
        std::uniform_int_distribution<std::size_t> which(0, all_operators.size() - 1);
        for (int round = 0; round < 20; ++round) {
            std::string broken = shape;
            broken[where(engine)] = all_operators[which(engine)];
            ASSERT_TRUE(scans_agree(broken)) << GetParam() << ", malformed";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScansAgree,
                         testing::Values("left-deep", "right-deep", "balanced", "random"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// Random bytes of every value, operators dense enough that deep stacks and every pattern of
// marks come up, in expressions of every length to a few blocks past the depth the block path
// needs.
TEST(ScansAgreeOnRandomBytes, ForEveryPatternOfOperators) {
    std::mt19937_64 engine(7);
    std::uniform_int_distribution<int> any_byte(0, 255);
    std::uniform_int_distribution<std::size_t> length(0, 400);
    std::bernoulli_distribution operator_next(0.45);
    std::uniform_int_distribution<std::size_t> which(0, all_operators.size() - 1);
    for (int round = 0; round < 20'000; ++round) {
        std::string postfix_expr(length(engine), '\0');
        for (char& symbol : postfix_expr) {
            symbol = operator_next(engine) ? all_operators[which(engine)]
                                           : static_cast<char>(any_byte(engine));
        }
        ASSERT_TRUE(scans_agree(postfix_expr));
    }
}

}  // namespace
