// SPDX-License-Identifier: MIT

// The plans, worked out at compile time by running the byte scan on lanes instead of bytes.

#include "block_plans.hpp"

#include <algorithm>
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

constexpr std::uint8_t lane_of_waiting(unsigned k) {
    return static_cast<std::uint8_t>(lane_count - k);
}

constexpr unsigned lanes_of_waiting = carried + loaded_below;  // twelve

constexpr std::size_t unknown_below = lanes_of_waiting - known_operators;

// The twelve innermost waiting operators, the outermost first, and those that a block pushes on
// them, as lanes, for the one-byte step of scans.hpp. Only the marks of the innermost six from
// before the block are known, from the key: the stack's floor lies below them.
struct lane_stack {
    struct waiting {
        std::uint8_t lane = 0;
        bool from_block = false;
        bool marked = false;
    };
    std::array<waiting, lanes_of_waiting + block> entries{};
    std::size_t depth = 0;

    explicit constexpr lane_stack(std::size_t key) {
        for (unsigned k = lanes_of_waiting; k >= 1; --k) {
            const bool marked =
                k <= known_operators && ((key >> (block + known_operators - k)) & 1U) != 0;
            entries[depth++] = {lane_of_waiting(k), false, marked};
        }
    }

    constexpr void push(std::uint8_t lane) { entries[depth++] = {lane, true, false}; }
    [[nodiscard]] constexpr bool top_marked() const {
        return depth > unknown_below && entries[depth - 1].marked;
    }
    [[nodiscard]] constexpr std::uint8_t top() const { return entries[depth - 1].lane; }
    constexpr void pop() { --depth; }
    constexpr void mark_top() { entries[depth - 1].marked = true; }
    [[nodiscard]] constexpr bool at_floor() const { return depth == unknown_below; }
};

// Works out one key.
constexpr block_plan plan_block(std::size_t key) {
    lane_stack stack(key);
    block_plan plan;
    block_move& move = plan.move;
    block_shuffles& shuffles = plan.shuffles;
    std::array<std::uint8_t, block + known_operators> written{};
    std::size_t written_count = 0;
    const auto write = [&](std::uint8_t lane) { written[written_count++] = lane; };
    for (unsigned i = 0; i < block; ++i) {  // the block from its last byte back
        const auto lane = static_cast<std::uint8_t>(block - 1 - i);
        if (take_symbol(((key >> lane) & 1U) != 0, lane, stack, write)) {
            return plan;  // the marks of operators past the known ones decide
        }
    }

    const std::array<lane_stack::waiting, lanes_of_waiting + block>& entries = stack.entries;
    const std::size_t depth = stack.depth;
    if (depth + loaded_below < lanes_of_waiting) {
        return plan;  // it pops more than the five loaded from below can make up for
    }
    std::size_t left_from_before = 0;
    while (left_from_before < depth && !entries[left_from_before].from_block) {
        ++left_from_before;
    }
    move.falls_back = 0;
    move.written = static_cast<std::uint8_t>(written_count);
    move.popped = static_cast<std::uint8_t>(lanes_of_waiting - left_from_before);
    move.pushed = static_cast<std::uint8_t>(depth - left_from_before);
    for (std::size_t j = left_from_before - 1; j < depth; ++j) {
        if (entries[j].marked) {
            move.marks_set |=
                static_cast<std::uint16_t>(1U << (marks_set_bits - 1 - (depth - 1 - j)));
        }
    }

    // The result is written backwards: the first byte written is the last in memory.
    shuffles.output.fill(zero_lane);
    for (std::size_t t = 0; t < written_count; ++t) {
        shuffles.output[lane_count - 1 - t] = written[t];
    }
    // The seven innermost after the block, the innermost in the last lane.
    shuffles.carry.fill(zero_lane);
    for (std::size_t j = 0; j < carried; ++j) {
        const lane_stack::waiting& entry = entries[depth - carried + j];
        shuffles.carry[first_carried_lane + j] = entry.lane;
        shuffles.marks[first_carried_lane + j] = entry.marked ? right_operand_done : 0;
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
static_assert(std::all_of(block_moves.begin(), block_moves.end(),
                          [](const block_move& move) { return move.popped <= most_popped; }));
constexpr std::array<block_shuffles, key_count> block_shuffle_plans =
    part_of_plans<block_shuffles>([](const block_plan& plan) { return plan.shuffles; });

}  // namespace postfix_to_prefix::detail
