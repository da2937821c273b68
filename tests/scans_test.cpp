// SPDX-License-Identifier: MIT
// Every block kernel, every chain scan, and the driver with every region by bytes, against the
// reference scan, which each must match byte for byte: on every shape, on malformed expressions and
// surplus operands, at lengths around the 4-byte blocks and 16 KiB regions, into a buffer of its
// own and in place, with every way of taking the regions; the 64-byte kernel, natively or through
// its portable copy, also around its own blocks and wherever a block leaves its fast path. And the
// choice between a kernel, a chain scan and bytes, region by region, from the region's bytes
// alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/region_driver.hpp"
#include "expression_shapes.hpp"
#include "oracles.hpp"
#include "scans/scan_choice.hpp"

namespace {

using postfix_to_prefix::detail::chain_scans_to_check;
using postfix_to_prefix::detail::convert_by_bytes;
using postfix_to_prefix::detail::convert_by_chain_scan;
using postfix_to_prefix::detail::convert_by_kernel;
using postfix_to_prefix::detail::kernels_to_check;
using postfix_to_prefix::detail::named_scan;
using postfix_to_prefix::detail::reference_scan;
using postfix_to_prefix::detail::region_length;
using postfix_to_prefix::detail::region_policy;
using postfix_to_prefix::detail::stack_window;

// What a scan gives: where the converted sub-expression starts, and the prefix form written.
struct scan_outcome {
    std::optional<std::size_t> start;
    std::string prefix;

    bool operator==(const scan_outcome& other) const {
        return start == other.start && prefix == other.prefix;
    }
};

// A scan of the expression into a buffer of its own.
template <typename Scan>
scan_outcome into_own_buffer(const Scan& scan, const std::string& postfix_expr) {
    std::string buffer(postfix_expr.size(), '\0');
    scan_outcome outcome;
    outcome.start = scan(postfix_expr.data(), postfix_expr.size(), buffer.data() + buffer.size());
    if (outcome.start) {
        outcome.prefix = buffer.substr(*outcome.start);
    }
    return outcome;
}

// In place, inside a larger buffer whose bytes on both sides must survive: a wide store that
// reached past the write position into input not yet read, or in front of the expression, would
// change the result or the guard bytes.
template <typename Scan>
scan_outcome in_place(const Scan& scan, const std::string& postfix_expr) {
    constexpr std::size_t guard = 64;
    const std::string guard_bytes(guard, '#');
    std::string buffer = guard_bytes + postfix_expr + guard_bytes;
    char* const expression = buffer.data() + guard;
    scan_outcome outcome;
    outcome.start = scan(expression, postfix_expr.size(), expression + postfix_expr.size());
    if (outcome.start) {
        outcome.prefix =
            std::string(expression + *outcome.start, postfix_expr.size() - *outcome.start);
    }
    EXPECT_EQ(std::string_view(buffer).substr(0, guard), guard_bytes);
    EXPECT_EQ(std::string_view(buffer).substr(guard + postfix_expr.size()), guard_bytes);
    return outcome;
}

// One kernel against the reference scan, into its own buffer and in place, with every way of
// taking the regions.
testing::AssertionResult kernel_agrees(const named_scan& kernel, const std::string& postfix_expr,
                                       const scan_outcome& expected) {
    for (const region_policy policy :
         {region_policy::as_library, region_policy::every_region, region_policy::in_turn}) {
        const auto scan = [&kernel, policy](const char* input, std::size_t length,
                                            char* result_end) {
            return convert_by_kernel(kernel.scan, input, length, result_end, policy);
        };
        if (into_own_buffer(scan, postfix_expr) != expected ||
            in_place(scan, postfix_expr) != expected) {
            return testing::AssertionFailure()
                   << "the " << kernel.name << " kernel differs from the reference scan on a "
                   << postfix_expr.size() << "-byte expression, region policy "
                   << static_cast<int>(policy);
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult scans_agree(const std::string& postfix_expr) {
    const scan_outcome expected = into_own_buffer(reference_scan, postfix_expr);
    const auto agrees = [&](const auto& scan) {
        return into_own_buffer(scan, postfix_expr) == expected &&
               in_place(scan, postfix_expr) == expected;
    };
    if (!agrees(convert_by_bytes)) {
        return testing::AssertionFailure()
               << "the byte scan in regions differs from the reference scan on a "
               << postfix_expr.size() << "-byte expression";
    }
    for (const named_scan& kernel : kernels_to_check()) {
        const testing::AssertionResult agreement = kernel_agrees(kernel, postfix_expr, expected);
        if (!agreement) {
            return agreement;
        }
    }
    for (const named_scan& chain : chain_scans_to_check()) {
        for (const region_policy policy :
             {region_policy::as_library, region_policy::every_region, region_policy::in_turn}) {
            if (!agrees([&chain, policy](const char* input, std::size_t length, char* result_end) {
                    return convert_by_chain_scan(chain.scan, input, length, result_end, policy);
                })) {
                return testing::AssertionFailure()
                       << "the " << chain.name << " scan differs from the reference scan on a "
                       << postfix_expr.size() << "-byte expression, region policy "
                       << static_cast<int>(policy);
            }
        }
    }
    return testing::AssertionSuccess();
}

// Lengths around the block size, the stack depth the block path needs, the region size, and the
// lengths at which a chain fills the stack's window.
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
    for (const std::size_t boundary : {stack_window, 2 * stack_window}) {
        for (std::size_t length = boundary - 2; length <= boundary + 2; ++length) {
            lengths.push_back(length);
        }
    }
    lengths.push_back(200'001);
    lengths.push_back(1'000'001);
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
                         testing::Values("left-deep", "right-deep", "left-deep-plus",
                                         "right-deep-plus", "balanced", "random", "mixed",
                                         "tree-into-chain", "chain-into-tree"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// Stacks deeper than the window, which the driver spills in part to compact_operators: all of
// the input on the stack when it is all operators, a chain with surplus in front, and chains that
// use up their operands only once their operators have filled the window several times over.
TEST(ScansAgree, OnStacksDeeperThanTheWindow) {
    const std::string right_deep = right_deep_chain(3 * stack_window);
    const std::string left_deep = left_deep_chain(3 * stack_window, "+");
    // Read from the back: operators marked and unmarked in turn, deeper than the window, then
    // marked ones over them, then the operands that complete them all. The completion past the
    // window meets the spilled operators eight at a time where all eight are marked, and must
    // stop at the first unmarked.
    std::string in_turn_under_marked;
    for (std::size_t i = 0; i < 40'000; ++i) {
        in_turn_under_marked += "+-x";
    }
    for (std::size_t i = 0; i < 70'000; ++i) {
        in_turn_under_marked += "*y";
    }
    in_turn_under_marked.append(40'001, 'b');
    std::reverse(in_turn_under_marked.begin(), in_turn_under_marked.end());
    for (const auto& [name, postfix_expr] : {
             std::pair<std::string, std::string>{"operators only",
                                                 std::string(3 * stack_window, '^')},
             {"surplus in front of a right-deep chain", "xy+z" + right_deep},
             {"surplus in front of a left-deep chain", "x" + left_deep},
             {"a right-deep chain an operand short", right_deep.substr(1)},
             {"a left-deep chain an operand short", left_deep.substr(1)},
             {"operators marked and unmarked in turn, spilled under marked ones",
              in_turn_under_marked},
         }) {
        ASSERT_TRUE(scans_agree(postfix_expr)) << name;
    }
}

// Random sequences of operators and of operands in turn, a third of them long, to at least
// `length` bytes. Built in reading order, from the back: a sequence of operands never completes
// the expression before its end, where one more sequence does.
std::string random_sequences(std::mt19937_64& engine, std::size_t length) {
    std::uniform_int_distribution<std::size_t> sequence_length(1, 200);
    std::bernoulli_distribution long_sequence(0.3);
    std::uniform_int_distribution<std::size_t> which(0, all_operators.size() - 1);
    std::string backwards;
    std::size_t operands_needed = 1;
    for (bool operators = true; backwards.size() < length; operators = !operators) {
        const std::size_t sequence =
            long_sequence(engine) ? 8 * sequence_length(engine) : sequence_length(engine);
        if (operators) {
            for (std::size_t i = 0; i < sequence; ++i) {
                backwards += all_operators[which(engine)];
            }
            operands_needed += sequence;
        } else {
            const std::size_t operands = std::min(sequence, operands_needed - 1);
            backwards.append(operands, 'a');
            operands_needed -= operands;
        }
    }
    backwards.append(operands_needed, 'b');
    return {backwards.rbegin(), backwards.rend()};
}

// Operators and operands in long sequences, which the byte scan takes many at a time: chains
// whose sequences end on either side of the 64 bytes taken at once, of the 1 KiB after which it
// looks again, and of a region's and the window's edges. (OnRandomSequencesOfOperatorsAndOfOperands
// has random long and short sequences, whose long sequences of operands meet marked operators
// under the top at every depth, which the chains alone never show.)
TEST(ScansAgree, OnChainsWhoseSequencesEndAroundTheirEdges) {
    for (const std::size_t boundary :
         {std::size_t{64}, std::size_t{1024}, region_length / 2, region_length, stack_window / 2}) {
        for (std::size_t operators = boundary - 3; operators <= boundary + 3; ++operators) {
            for (const std::string& chain :
                 {right_deep_chain(operators), right_deep_chain(operators, "*"),
                  "ab" + right_deep_chain(operators, "-") + "+*"}) {
                ASSERT_TRUE(scans_agree(chain)) << operators << " operators";
            }
        }
    }
}

// Chains met at every position of a chain block of 32 or 64 bytes: a tree of every length up to
// past two chain blocks in front of a chain (its first operand, under a left-deep chain; its
// last, under a right-deep one), and a chain joined to a tree, on either side. Operands of every
// byte value but the operators', high ones included, in turn.
TEST(ScansAgree, OnChainsUnderAndOverTreesAtEveryPositionOfAChainBlock) {
    std::mt19937_64 engine(32);
    std::string operands;
    for (int byte = 0; byte < 256; ++byte) {
        if (!postfix_to_prefix::is_operator(static_cast<char>(byte))) {
            operands += static_cast<char>(byte);
        }
    }
    constexpr std::size_t chain_operators = 700;
    for (std::size_t tree_operators = 0; tree_operators <= 70; ++tree_operators) {
        const std::string tree = random_tree(engine, tree_operators, operands);
        std::string left_chain_over_tree = tree;
        std::string right_chain_over_tree;
        for (std::size_t i = 0; i < chain_operators; ++i) {
            left_chain_over_tree += operands[i % operands.size()];
            left_chain_over_tree += all_operators[i % all_operators.size()];
            right_chain_over_tree += operands[(7 * i) % operands.size()];
        }
        right_chain_over_tree += tree + std::string(chain_operators, '+');
        const std::string left_chain = left_deep_chain(chain_operators);
        const std::string right_chain = right_deep_chain(chain_operators, "^");
        for (const auto& [name, postfix_expr] : {
                 std::pair<std::string, std::string>{"a left-deep chain over a tree",
                                                     left_chain_over_tree},
                 {"a right-deep chain over a tree", right_chain_over_tree},
                 {"a left-deep chain under a tree", tree + left_chain + "*"},
                 {"a tree after a left-deep chain", left_chain + tree + "-"},
                 {"a right-deep chain under a tree", tree + right_chain + "/"},
                 {"a tree after a right-deep chain", right_chain + tree + "+"},
                 {"a left-deep chain with surplus in front", tree + left_chain},
             }) {
            ASSERT_TRUE(scans_agree(postfix_expr)) << name << ", tree of " << tree.size();
        }
    }
}

TEST(ScansAgree, OnRandomSequencesOfOperatorsAndOfOperands) {
    std::mt19937_64 engine(11);
    for (int round = 0; round < 300; ++round) {
        const std::string postfix_expr = random_sequences(engine, 3 * region_length);
        for (const std::string& sequences : {postfix_expr, postfix_expr.substr(1)}) {
            ASSERT_TRUE(scans_agree(sequences)) << "round " << round;
        }
    }
}

// Random bytes of every value, operators dense enough that deep stacks and every combination of
// marks come up, in expressions of every length to a few blocks past the depth the block path
// needs.
TEST(ScansAgreeOnRandomBytes, WithOperatorsAmongBytesOfEveryValue) {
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

// Every block of four bytes on every combination of marks on the twelve operators at the top of
// the stack, which is all that a block can reach: so every plan, by the first key and by the deep
// key, and every block that still goes byte by byte. Read from the back, the expression pushes
// unmarked padding operators, enough for the kernel's blocks, then the twelve, each an operator
// and, if marked, an operand after it, then the block; operands in front complete it all. The
// padding's length puts the block on a block boundary of the kernel.
TEST(ScansAgreeOnEveryBlock, OnEveryCombinationOfMarksAtTheTop) {
    constexpr unsigned reached = 12;
    constexpr std::size_t padding = 16;
    for (unsigned marks = 0; marks < (1U << reached); ++marks) {
        std::string top;  // in reading order, from the back
        for (unsigned k = reached; k >= 1; --k) {
            top += '*';
            if (((marks >> (k - 1)) & 1U) != 0) {
                top += 'm';
            }
        }
        std::reverse(top.begin(), top.end());
        const std::string below = top + std::string(padding + (4 - top.size() % 4) % 4, '-');
        for (unsigned operators = 0; operators < 16; ++operators) {
            std::string four;
            for (unsigned i = 0; i < 4; ++i) {
                four += ((operators >> i) & 1U) != 0 ? '/' : 'b';
            }
            std::string postfix_expr(below.size() + 8, 'a');
            postfix_expr += four;
            postfix_expr += below;
            ASSERT_TRUE(scans_agree(postfix_expr)) << "marks " << marks << ", block " << four;
        }
    }
}

// The first kernel listed, but for the 64-byte kernel, which comes before it where the processor
// has AVX-512 VBMI2.
std::string_view processor_family_kernel(const std::vector<named_scan>& kernels) {
    const std::size_t at = kernels.size() > 1 && kernels.front().name == "avx512" ? 1 : 0;
    return kernels[at].name;
}

// The kernels listed are each a scan of its own, the generic one last; a build for x86-64 or
// AArch64 has its processor's kernel first.
TEST(Kernels, EachKernelListedRunsItsOwnScan) {
    const std::vector<named_scan> kernels = kernels_to_check();
    ASSERT_FALSE(kernels.empty());
    EXPECT_EQ(kernels.back().name, "generic");
    EXPECT_EQ(kernels.back().scan, &postfix_to_prefix::detail::scan_blocks_generic);
    for (std::size_t i = 0; i + 1 < kernels.size(); ++i) {
        EXPECT_EQ(
            std::count_if(kernels.begin(), kernels.end(),
                          [&](const named_scan& other) { return other.scan == kernels[i].scan; }),
            1)
            << kernels[i].name;
    }
#if defined(POSTFIX_TO_PREFIX_EXPECTED_KERNEL)
    EXPECT_EQ(processor_family_kernel(kernels), POSTFIX_TO_PREFIX_EXPECTED_KERNEL);
#endif
}

// The library converts with the first kernel checked, and by bytes where only the generic one is
// there.
TEST(Kernels, TheLibraryRunsTheFirstKernelChecked) {
    // The first of the library's own: the portable copy of the 64-byte kernel and the generic
    // kernel are the tests'.
    const std::vector<named_scan> kernels = kernels_to_check();
    const auto first_shipped =
        std::find_if(kernels.begin(), kernels.end(), [](const named_scan& kernel) {
            return kernel.name != "avx512-portable" && kernel.name != "generic";
        });
    const postfix_to_prefix::detail::scan_function expected =
        first_shipped != kernels.end() ? first_shipped->scan
                                       : postfix_to_prefix::detail::scan_bytes;
    EXPECT_EQ(postfix_to_prefix::detail::fastest_scans().blocks, expected);
}

// The chain scans listed are the library's, the fastest first: AVX2's where the processor has it.
// Where there is none, chains go to the byte scan.
TEST(ChainScans, TheLibraryRunsTheFirstChainScanChecked) {
    const std::vector<named_scan> chains = chain_scans_to_check();
    EXPECT_EQ(postfix_to_prefix::detail::fastest_scans().chain,
              chains.empty() ? postfix_to_prefix::detail::scan_bytes : chains.front().scan);
    // The list's order is the order of speed: of the chain scans that this processor runs, the
    // first by speed is listed first.
    for (const std::string_view fastest : {"avx2 chain", "ssse3 chain", "neon chain"}) {
        if (std::any_of(chains.begin(), chains.end(),
                        [&](const named_scan& chain) { return chain.name == fastest; })) {
            EXPECT_EQ(chains.front().name, fastest);
            break;
        }
    }
}

// The 64-byte kernel's copies that this build has and this processor runs: the native one where
// the processor has AVX-512 VBMI2, the portable one where the build has it. Each test of the
// kernel says which ran, and skips, saying why, where neither can.
std::vector<named_scan> avx512_kernels() {
    std::vector<named_scan> copies;
    for (const named_scan& kernel : kernels_to_check()) {
        if (kernel.name == "avx512" || kernel.name == "avx512-portable") {
            copies.push_back(kernel);
        }
    }
    return copies;
}

std::string how_avx512_ran(const std::vector<named_scan>& copies) {
    std::string how;
    for (const named_scan& kernel : copies) {
        how += kernel.name == "avx512" ? "natively; "
                                       : "through the portable implementations (SIMDe); ";
    }
    return how;
}

testing::AssertionResult avx512_agrees(const std::vector<named_scan>& copies,
                                       const std::string& postfix_expr) {
    const scan_outcome expected = into_own_buffer(reference_scan, postfix_expr);
    for (const named_scan& kernel : copies) {
        const testing::AssertionResult agreement = kernel_agrees(kernel, postfix_expr, expected);
        if (!agreement) {
            return agreement;
        }
    }
    return testing::AssertionSuccess();
}

// The 64-byte kernel's tests: each says which copies ran, or skips, saying why none could.
class Avx512Kernel : public testing::Test {
  protected:
    void SetUp() override {
        if (copies.empty()) {
            GTEST_SKIP()
                << "the 64-byte AVX-512 kernel cannot run here: the processor lacks "
                   "AVX-512 VBMI2 (or the build has no native copy), and the build has "
                   "no portable copy (that needs GCC, x86-64, POSTFIX_TO_PREFIX_BLOCK_SCAN and "
                   "libsimde-dev)";
        }
        std::cout << "the 64-byte kernel ran " << how_avx512_ran(copies) << "\n";
    }

    const std::vector<named_scan> copies = avx512_kernels();
};

// Lengths around the kernel's 64-byte blocks, a group of eight blocks, and the region's edges,
// where the bytes in front of the last whole block go one by one.
std::vector<std::size_t> lengths_around_block_edges() {
    std::vector<std::size_t> lengths;
    for (const std::size_t edge : {std::size_t{64}, std::size_t{128}, std::size_t{192},
                                   std::size_t{512}, region_length, region_length + 64}) {
        for (std::size_t length = edge - 2; length <= edge + 2; ++length) {
            lengths.push_back(length);
        }
    }
    return lengths;
}

TEST_F(Avx512Kernel, AgreesOnEveryShapeAroundBlockAndRegionEdges) {
    for (const std::string_view shape :
         {"left-deep", "right-deep", "left-deep-plus", "right-deep-plus", "balanced", "random",
          "mixed", "tree-into-chain", "chain-into-tree"}) {
        for (const std::size_t length : lengths_around_block_edges()) {
            ASSERT_TRUE(avx512_agrees(copies, expression_of_shape(shape, length).value()))
                << shape << ", " << length << " bytes";
        }
    }
}

// The tree with each of its operands a high byte, 0x80-0xFF.
std::string with_high_operands(std::string tree) {
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (!postfix_to_prefix::is_operator(tree[i])) {
            tree[i] = static_cast<char>(0x80 + i % 0x80);
        }
    }
    return tree;
}

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string whole;
    for (const std::string_view part : parts) {
        whole += part;
    }
    return whole;
}

// What makes a block leave its fast path, or end the scan inside it: each case where the kernel
// must stop exactly where the byte scan stops, or hand the block to the one-symbol step, and leave
// the same state. Around two random trees, which the test gives 64 lengths, so that the point
// that matters falls at every place in a block.
std::vector<std::pair<std::string, std::string>> cases_leaving_the_fast_path(
    const std::string& tree, const std::string& other_tree) {
    return {
        // The last operand completes the expression in the middle of a block.
        {"surplus operands in front", joined({"xyz", tree})},
        {"a surplus operand in front", joined({"x", other_tree})},
        {"a surplus expression in front", joined({tree, other_tree})},
        {"an operator short", tree.substr(0, tree.size() - 1)},
        {"an operand short", joined({std::string_view(tree).substr(1), "/"})},
        {"operands of every high byte", with_high_operands(tree)},
        // A block whose operand completes more than 63 marked operators on the stack: a
        // left-deep chain's marked operators on an unmarked one, then a tree.
        {"a block that completes more than 63",
         joined({other_tree, "x", left_deep_chain(200, "+"), tree, "*-"})},
        // 64 operands at once on 64 unmarked operators on the stack, and more.
        {"a block of 64 operands on a tree", joined({tree, right_deep_chain(300, "-"), "/"})},
    };
}

TEST_F(Avx512Kernel, AgreesWhereABlockLeavesItsFastPath) {
    std::mt19937_64 engine(31);
    for (std::size_t operators = 300; operators < 332; ++operators) {
        const std::string tree = random_tree(engine, operators);
        const std::string other_tree = random_tree(engine, operators + 1);
        for (const auto& [name, postfix_expr] : cases_leaving_the_fast_path(tree, other_tree)) {
            ASSERT_TRUE(avx512_agrees(copies, postfix_expr)) << name << ", " << operators;
        }
    }
}

// The same on long expressions: a surplus tree, a malformed byte, a chain of 64-operand blocks,
// and trees above a chain deeper than the window, whose bottom operators the driver spills, so
// that the window empties while operators stay spilled below it.
TEST_F(Avx512Kernel, AgreesOnLongExpressionsAndPastTheWindow) {
    std::mt19937_64 engine(32);
    const std::string long_tree = random_tree(engine, 3 * region_length);
    std::string malformed = long_tree;
    malformed[malformed.size() / 3] = '*';
    const std::size_t past_window = stack_window + region_length;
    const std::string deep_chain = right_deep_chain(past_window, "+");
    const std::string_view chain_view = deep_chain;
    for (const auto& [name, postfix_expr] : {
             std::pair<std::string, std::string>{"a surplus expression in front of a long tree",
                                                 joined({long_tree, long_tree})},
             {"malformed in the middle", malformed},
             {"a block of 64 operands", right_deep_chain(300, "-")},
             {"a tree on a chain past the window",
              joined({chain_view.substr(0, past_window + 1), long_tree, "*",
                      chain_view.substr(past_window + 1)})},
         }) {
        ASSERT_TRUE(avx512_agrees(copies, postfix_expr)) << name;
    }
}

using postfix_to_prefix::detail::region_suits_bytes;

// A region of `length` bytes of the named shape, from the end of an expression twice as long, as
// the driver takes its first region.
std::string region_of(std::string_view shape, std::size_t length) {
    const std::string expression = expression_of_shape(shape, 2 * length + 1).value();
    return expression.substr(expression.size() - length);
}

TEST(RegionChoice, SuitsBytesOnlyWhereItLooksLikeAChainOrABalancedTreeThroughout) {
    const std::string operators(region_length, '*');
    const std::string chain = region_of("left-deep", region_length);
    // A tree in the middle of a chain, longer than the distance between two samples.
    const std::string chain_around_tree =
        chain.substr(0, 6000) + region_of("random", 4000) + chain.substr(0, region_length - 10'000);
    struct chooser_case {
        std::string name;
        std::string region;
        bool bytes;
    };
    for (const auto& [name, region, bytes] : {
             chooser_case{"left-deep chain", chain, true},
             chooser_case{"left-deep chain of one operator", region_of("left-deep-plus", 5000),
                          true},
             // The two halves of a right-deep chain: its operators, then its operands.
             chooser_case{"operators", operators, true},
             chooser_case{"operands", std::string(region_length, 'x'), true},
             // A few changes, where one sub-expression meets another, still make a chain.
             chooser_case{"operands meeting operators",
                          std::string(region_length / 2 + 7, 'x') + operators.substr(0, 8185),
                          true},
             // Operands one or two at a time, as in a balanced tree.
             chooser_case{"balanced tree", region_of("balanced", region_length), true},
             chooser_case{"a balanced tree with three operands in a row in one sample",
                          region_of("balanced", region_length).replace(3, 3, "xyz"), false},
             chooser_case{"random tree", region_of("random", region_length), false},
             chooser_case{"a tree inside a chain", chain_around_tree, false},
             chooser_case{"a chain too short to tell", chain.substr(0, 1031), false},
         }) {
        EXPECT_EQ(region_suits_bytes(region.data(), region.size()), bytes) << name;
    }
}

// A chain scan takes what looks like a chain throughout; what else suits bytes stays with them, and
// the rest goes to a block kernel.
TEST(RegionChoice, GivesAChainScanWhatLooksLikeAChainThroughout) {
    using postfix_to_prefix::detail::scan_kind;
    const std::string chain = region_of("right-deep", region_length);
    struct chooser_case {
        std::string name;
        std::string region;
        scan_kind kind;
    };
    for (const auto& [name, region, kind] : {
             chooser_case{"left-deep chain", region_of("left-deep", region_length),
                          scan_kind::chain},
             chooser_case{"right-deep chain's operands", std::string(region_length, 'x'),
                          scan_kind::chain},
             chooser_case{"right-deep chain's operators", std::string(region_length, '-'),
                          scan_kind::chain},
             chooser_case{"balanced tree", region_of("balanced", region_length), scan_kind::bytes},
             chooser_case{"random tree", region_of("random", region_length), scan_kind::blocks},
             chooser_case{"a chain too short to tell", chain.substr(0, 1031), scan_kind::blocks},
         }) {
        EXPECT_EQ(postfix_to_prefix::detail::scan_kind_for(region.data(), region.size()), kind)
            << name;
    }
}

// Stand-ins for the scans of a set, told apart by their addresses alone.
bool stand_in_blocks(postfix_to_prefix::detail::scan_state& /*scan*/,
                     std::size_t /*stop*/) noexcept {
    return false;
}
bool stand_in_chain(postfix_to_prefix::detail::scan_state& /*scan*/,
                    std::size_t /*stop*/) noexcept {
    return false;
}

// The library's choice hands each region the scan of its kind from the set; a set with the byte
// scan alone gives it every region, the random tree's too.
TEST(RegionChoice, HandsEachRegionTheScanOfItsKindFromTheSet) {
    using postfix_to_prefix::detail::choose_scan;
    using postfix_to_prefix::detail::scan_bytes;
    using postfix_to_prefix::detail::scan_set;
    scan_set scans;
    scans.blocks = stand_in_blocks;
    scans.chain = stand_in_chain;
    const scan_set bytes_alone;
    struct set_case {
        std::string name;
        std::string region;
        postfix_to_prefix::detail::scan_function with_every_kind;
    };
    for (const auto& [name, region, with_every_kind] : {
             set_case{"left-deep chain", region_of("left-deep", region_length), stand_in_chain},
             set_case{"balanced tree", region_of("balanced", region_length), scan_bytes},
             set_case{"random tree", region_of("random", region_length), stand_in_blocks},
         }) {
        EXPECT_EQ(choose_scan(scans, region.data(), region.size()), with_every_kind) << name;
        EXPECT_EQ(choose_scan(bytes_alone, region.data(), region.size()), scan_bytes) << name;
    }
}

}  // namespace
