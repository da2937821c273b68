// SPDX-License-Identifier: MIT

// The plans, worked out at compile time by running the byte scan on lanes instead of bytes.

#include "block_plans.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "scans.hpp"

namespace postfix_to_prefix::detail {
namespace {

struct block_plan {
    block_move move;
    block_shuffles shuffles;
};

constexpr std::uint8_t lane_of_waiting(unsigned k) { return static_cast<std::uint8_t>(16 - k); }

constexpr unsigned lanes_of_waiting = carried + loaded_below;  // twelve

// Works out one key.
constexpr block_plan plan_block(std::size_t key) {
    struct waiting {
        std::uint8_t lane = 0;
        bool from_block = false;
        bool marked = false;
    };
    // The twelve innermost waiting operators, the outermost first; only the marks of the
    // innermost six are known.
    std::array<waiting, lanes_of_waiting + block> stack{};
    std::size_t depth = 0;
    for (unsigned k = lanes_of_waiting; k >= 1; --k) {
        const bool marked =
            k <= known_operators && ((key >> (block + known_operators - k)) & 1U) != 0;
        stack[depth++] = {lane_of_waiting(k), false, marked};
    }
    constexpr std::size_t unknown_below = lanes_of_waiting - known_operators;

    block_plan plan;
    block_move& move = plan.move;
    block_shuffles& shuffles = plan.shuffles;
    std::array<std::uint8_t, block + known_operators> written{};
    std::size_t written_count = 0;
    for (unsigned i = 0; i < block; ++i) {  // the block from its last byte back
        const auto lane = static_cast<std::uint8_t>(block - 1 - i);
        if (((key >> lane) & 1U) != 0) {
            stack[depth++] = {lane, true, false};
            continue;
        }
        written[written_count++] = lane;
        while (depth > unknown_below && stack[depth - 1].marked) {
            written[written_count++] = stack[--depth].lane;
        }
        if (depth == unknown_below) {
            return plan;  // the marks of operators past the known ones decide
        }
        stack[depth - 1].marked = true;
    }

    if (depth + loaded_below < lanes_of_waiting) {
        return plan;  // it pops more than the five loaded from below can make up for
    }
    std::size_t left_from_before = 0;
    while (left_from_before < depth && !stack[left_from_before].from_block) {
        ++left_from_before;
    }
    move.falls_back = 0;
    move.written = static_cast<std::uint8_t>(written_count);
    move.popped = static_cast<std::uint8_t>(lanes_of_waiting - left_from_before);
    move.pushed = static_cast<std::uint8_t>(depth - left_from_before);
    for (std::size_t j = left_from_before - 1; j < depth; ++j) {
        if (stack[j].marked) {
            move.marks_set |= static_cast<std::uint16_t>(1U << (15 - (depth - 1 - j)));
        }
    }

    // The result is written backwards: the first byte written is the last in memory.
    shuffles.output.fill(zero_lane);
    for (std::size_t t = 0; t < written_count; ++t) {
        shuffles.output[15 - t] = written[t];
    }
    // The seven innermost after the block, the innermost in lane 15.
    shuffles.carry.fill(zero_lane);
    for (std::size_t j = 0; j < carried; ++j) {
        const waiting& entry = stack[depth - carried + j];
        shuffles.carry[16 - carried + j] = entry.lane;
        shuffles.marks[16 - carried + j] = entry.marked ? right_operand_done : 0;
    }
    return plan;
}

// The plans are worked out a quarter at a time: a compiler bounds the work it does for one
// constant, and all of them at once would pass clang's bound.
constexpr std::size_t quarter = key_count / 4;

template <std::size_t first_key>
constexpr std::array<block_plan, quarter> make_plans() {
    std::array<block_plan, quarter> plans{};
    for (std::size_t key = 0; key < quarter; ++key) {
        plans[key] = plan_block(first_key + key);
    }
    return plans;
}

constexpr std::array<block_plan, quarter> plans_0 = make_plans<0>();
constexpr std::array<block_plan, quarter> plans_1 = make_plans<quarter>();
constexpr std::array<block_plan, quarter> plans_2 = make_plans<2 * quarter>();
constexpr std::array<block_plan, quarter> plans_3 = make_plans<3 * quarter>();
constexpr std::array<const std::array<block_plan, quarter>*, 4> plans = {&plans_0, &plans_1,
                                                                         &plans_2, &plans_3};

template <typename Part, typename Take>
constexpr std::array<Part, key_count> part_of_plans(const Take& take) {
    std::array<Part, key_count> table{};
    for (std::size_t key = 0; key < key_count; ++key) {
        table[key] = take((*plans[key / quarter])[key % quarter]);
    }
    return table;
}

}  // namespace

constexpr std::array<block_move, key_count> block_moves =
    part_of_plans<block_move>([](const block_plan& plan) { return plan.move; });
constexpr std::array<block_shuffles, key_count> block_shuffle_plans =
    part_of_plans<block_shuffles>([](const block_plan& plan) { return plan.shuffles; });

}  // namespace postfix_to_prefix::detail
