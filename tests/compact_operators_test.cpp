// SPDX-License-Identifier: MIT
// compact_operators, the stack of spilled operators, against a plain one: whatever is pushed, alike
// or not, however many at a time, comes back in the same order, popped however many at a time.

#include "driver/compact_operators.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "scans/scan_state.hpp"

namespace {

using postfix_to_prefix::detail::compact_operators;
using postfix_to_prefix::detail::right_operand_done;

constexpr std::string_view operators = "+-*/^";

// The ten entries a stack can hold: each operator, marked or not.
std::vector<std::uint8_t> every_entry() {
    std::vector<std::uint8_t> entries;
    for (const char symbol : operators) {
        entries.push_back(static_cast<std::uint8_t>(symbol));
        entries.push_back(static_cast<std::uint8_t>(symbol) | right_operand_done);
    }
    return entries;
}

// Entries for one push, as many as chance gives: all one entry, or entries at random, or 40
// alike at a time, in turn, so that pushes of each kind meet.
std::vector<std::uint8_t> random_push(std::mt19937_64& engine) {
    const std::vector<std::uint8_t> entries = every_entry();
    std::uniform_int_distribution<std::size_t> push_length(0, 300);
    std::uniform_int_distribution<std::size_t> pick(0, entries.size() - 1);
    std::vector<std::uint8_t> pushed(push_length(engine));
    const std::uint8_t alike = entries[pick(engine)];
    switch (std::uniform_int_distribution<int>(0, 2)(engine)) {
        case 0:
            std::fill(pushed.begin(), pushed.end(), alike);
            break;
        case 1:
            for (std::uint8_t& entry : pushed) {
                entry = entries[pick(engine)];
            }
            break;
        default:
            for (std::size_t i = 0; i < pushed.size(); ++i) {
                pushed[i] = entries[(i / 40) % entries.size()];
            }
            break;
    }
    return pushed;
}

// Pops `count` entries off both stacks and compares them.
testing::AssertionResult pops_alike(compact_operators& stack, std::vector<std::uint8_t>& model,
                                    std::size_t count) {
    std::vector<std::uint8_t> popped(count);
    stack.pop(popped.data(), count);
    const std::vector<std::uint8_t> expected(model.end() - static_cast<std::ptrdiff_t>(count),
                                             model.end());
    model.resize(model.size() - count);
    if (popped != expected || stack.size() != model.size()) {
        return testing::AssertionFailure() << "popping " << count << " entries";
    }
    return testing::AssertionSuccess();
}

// Random pushes and pops of random lengths, the stack's size going up and down through zero.
TEST(CompactOperators, GiveBackWhatWasPushedInOrder) {
    std::mt19937_64 engine(17);
    std::uniform_int_distribution<std::size_t> pop_length(0, 600);
    compact_operators stack;
    std::vector<std::uint8_t> model;
    for (int round = 0; round < 4000; ++round) {
        if (round % 3 != 2) {
            const std::vector<std::uint8_t> pushed = random_push(engine);
            stack.push(pushed.data(), pushed.size());
            model.insert(model.end(), pushed.begin(), pushed.end());
            ASSERT_EQ(stack.size(), model.size());
        } else {
            ASSERT_TRUE(pops_alike(stack, model, std::min(pop_length(engine), model.size())))
                << "round " << round;
        }
    }
    EXPECT_TRUE(pops_alike(stack, model, model.size()));
}

// One long push of every entry in turn, popped back one entry at a time and then in pops that
// start and end anywhere in a packed group of 32.
TEST(CompactOperators, PopFromAnywhereInAPackedGroup) {
    const std::vector<std::uint8_t> entries = every_entry();
    std::vector<std::uint8_t> pushed(1000);
    for (std::size_t i = 0; i < pushed.size(); ++i) {
        pushed[i] = entries[(i * 7) % entries.size()];
    }
    for (const std::size_t first_pops : {0U, 1U, 31U, 33U, 64U}) {
        compact_operators stack;
        stack.push(pushed.data(), pushed.size());
        std::size_t left = pushed.size();
        for (std::size_t i = 0; i < first_pops; ++i) {
            std::uint8_t entry = 0;
            stack.pop(&entry, 1);
            --left;
            ASSERT_EQ(entry, pushed[left]) << first_pops;
        }
        for (std::size_t count = 1; left > 0; count = count * 3 % 97 + 1) {
            const std::size_t taken = std::min(count, left);
            std::vector<std::uint8_t> popped(taken);
            stack.pop(popped.data(), taken);
            left -= taken;
            ASSERT_TRUE(std::equal(popped.begin(), popped.end(),
                                   pushed.begin() + static_cast<std::ptrdiff_t>(left)))
                << first_pops << " " << left;
        }
    }
}

// A stack that grows through chunks of every size, up to several of the largest, with a push
// longer than any chunk, then shrinks back across chunk boundaries and grows again into the
// chunk it emptied last, and at last gives everything back.
TEST(CompactOperators, GrowAndShrinkThroughChunksOfEverySize) {
    const std::vector<std::uint8_t> entries = every_entry();
    std::mt19937_64 engine(5);
    std::uniform_int_distribution<std::size_t> pick(0, entries.size() - 1);
    std::uniform_int_distribution<std::size_t> length(1, 200'000);
    const auto pushes_until = [&](compact_operators& stack, std::vector<std::uint8_t>& model,
                                  std::size_t size) {
        while (model.size() < size) {
            std::vector<std::uint8_t> pushed(length(engine));
            for (std::uint8_t& entry : pushed) {
                entry = entries[pick(engine)];
            }
            stack.push(pushed.data(), pushed.size());
            model.insert(model.end(), pushed.begin(), pushed.end());
        }
    };
    constexpr std::size_t mib_of_entries = std::size_t{2} << 20U;  // two to a byte
    compact_operators stack;
    std::vector<std::uint8_t> model;
    pushes_until(stack, model, 3 * mib_of_entries);
    std::vector<std::uint8_t> longer_than_a_chunk(3 * mib_of_entries);
    for (std::size_t i = 0; i < longer_than_a_chunk.size(); ++i) {
        longer_than_a_chunk[i] = entries[(i * 3) % entries.size()];
    }
    stack.push(longer_than_a_chunk.data(), longer_than_a_chunk.size());
    model.insert(model.end(), longer_than_a_chunk.begin(), longer_than_a_chunk.end());
    pushes_until(stack, model, 8 * mib_of_entries);
    for (const std::size_t size : {mib_of_entries / 2, 9 * mib_of_entries, std::size_t{0}}) {
        std::uniform_int_distribution<std::size_t> pop_length(1, 300'000);
        while (model.size() > size) {
            ASSERT_TRUE(pops_alike(stack, model, std::min(pop_length(engine), model.size() - size)))
                << "down to " << size;
        }
        pushes_until(stack, model, size);
    }
    EXPECT_EQ(stack.size(), 0U);
}

}  // namespace
