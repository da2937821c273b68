// SPDX-License-Identifier: MIT
// Every block kernel against the byte scan, which each must match byte for byte: on every shape,
// on malformed expressions and surplus operands, at lengths around the 4-byte blocks and 16 KiB
// regions, into a buffer of its own and in place, with every way of taking the regions. And the
// choice between a kernel and bytes, region by region, from the times measured.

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
#include "scan_chooser.hpp"
#include "scan_state.hpp"

namespace {

using postfix_to_prefix::detail::available_kernels;
using postfix_to_prefix::detail::block_kernel;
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

scan_outcome by_blocks(block_kernel kernel, const std::string& postfix_expr, region_policy policy) {
    std::string buffer(postfix_expr.size(), '\0');
    scan_outcome outcome;
    outcome.start = convert_last_subexpression_by_blocks(
        kernel, postfix_expr.data(), postfix_expr.size(), buffer.data() + buffer.size(), policy);
    if (outcome.start) {
        outcome.prefix = buffer.substr(*outcome.start);
    }
    return outcome;
}

// In place, inside a larger buffer whose bytes on both sides must survive: a wide store that
// reached past the write position into input not yet read, or in front of the expression, would
// change the result or the guard bytes.
scan_outcome by_blocks_in_place(block_kernel kernel, const std::string& postfix_expr,
                                region_policy policy) {
    constexpr std::size_t guard = 64;
    const std::string guard_bytes(guard, '#');
    std::string buffer = guard_bytes + postfix_expr + guard_bytes;
    char* const expression = buffer.data() + guard;
    scan_outcome outcome;
    outcome.start = convert_last_subexpression_by_blocks(kernel, expression, postfix_expr.size(),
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
    for (const block_kernel kernel : available_kernels()) {
        for (const region_policy policy :
             {region_policy::fastest, region_policy::blocks, region_policy::alternate}) {
            if (!(by_blocks(kernel, postfix_expr, policy) == expected) ||
                !(by_blocks_in_place(kernel, postfix_expr, policy) == expected)) {
                return testing::AssertionFailure()
                       << "the " << postfix_to_prefix::detail::name_of(kernel)
                       << " kernel differs from the byte scan on a " << postfix_expr.size()
                       << "-byte expression, region policy " << static_cast<int>(policy);
            }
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

// The kernels listed are each the one named, not the portable one under another name, and the
// portable one comes last. A build for x86-64 or AArch64 has its processor's kernel first.
TEST(Kernels, EachKernelListedRunsItsOwnScan) {
    using postfix_to_prefix::detail::scan_of;
    const std::vector<block_kernel> kernels = available_kernels();
    ASSERT_FALSE(kernels.empty());
    EXPECT_EQ(kernels.back(), block_kernel::portable);
    for (const block_kernel kernel : kernels) {
        if (kernel != block_kernel::portable) {
            EXPECT_NE(scan_of(kernel), scan_of(block_kernel::portable))
                << postfix_to_prefix::detail::name_of(kernel);
        }
    }
#if defined(POSTFIX_TO_PREFIX_EXPECTED_KERNEL)
    EXPECT_EQ(postfix_to_prefix::detail::name_of(kernels.front()),
              POSTFIX_TO_PREFIX_EXPECTED_KERNEL);
#endif
}

using postfix_to_prefix::detail::scan_chooser;

// Feeds the chooser one time per byte for each region it asks for: `kernel_time` when it asks
// for the kernel, `byte_time` otherwise, each a function of the region's number. Returns its
// choices, 'k' for the kernel and 'b' for bytes.
template <typename KernelTime, typename ByteTime>
std::string choices_of(std::size_t regions, const KernelTime& kernel_time,
                       const ByteTime& byte_time) {
    scan_chooser chooser;
    std::string choices;
    for (std::size_t region = 0; region < regions; ++region) {
        const bool blocks = chooser.blocks_next();
        choices += blocks ? 'k' : 'b';
        chooser.record(blocks, blocks ? kernel_time(region) : byte_time(region));
    }
    return choices;
}

TEST(ScanChooser, TakesTheFasterScanAndProbesTheOther) {
    const auto constant = [](double time) { return [time](std::size_t) { return time; }; };
    struct choice_case {
        std::string name;
        std::string choices;
        std::string expected;
    };
    // After a probe that changes nothing the next comes twice as late; after a switch, 8 regions
    // on.
    const std::string kernel_stays = "kkkbbb" + std::string(16, 'k') + "bbb" + std::string(32, 'k');
    const std::string bytes_take_over =
        "kkkbbb" + std::string(8, 'b') + "kkk" + std::string(16, 'b');
    for (const auto& [name, choices, expected] : {
             // The first three regions by the kernel, three by bytes, then the faster, with probes
             // of the other that grow rarer while it stays the faster.
             choice_case{"kernel faster",
                         choices_of(kernel_stays.size(), constant(1.0), constant(2.0)),
                         kernel_stays},
             choice_case{"bytes faster",
                         choices_of(bytes_take_over.size(), constant(2.0), constant(1.0)),
                         bytes_take_over},
             // Bytes faster, but by less than the margin: the kernel stays.
             choice_case{"bytes within the margin",
                         choices_of(kernel_stays.size(), constant(1.0), constant(0.96)),
                         kernel_stays},
             // One slow region among three does not decide: the median does.
             choice_case{
                 "one slow sample",
                 choices_of(
                     kernel_stays.size(),
                     [](std::size_t region) { return region == 1 ? 9.0 : 1.0; }, constant(2.0)),
                 kernel_stays},
             // The expression changes: once the kernel turns slow, the next probe hands over to
             // bytes, and when the kernel turns fast again a later probe hands back.
             choice_case{
                 "the expression changes",
                 choices_of(
                     60, [](std::size_t region) { return region >= 6 && region < 30 ? 3.0 : 1.0; },
                     constant(2.0)),
                 "kkkbbb" + std::string(16, 'k') + "bbb" + std::string(8, 'b') + "kkk" +
                     std::string(8, 'k') + "bbb" + std::string(13, 'k')},
         }) {
        EXPECT_EQ(choices, expected) << name;
    }
}

}  // namespace
