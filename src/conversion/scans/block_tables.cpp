// SPDX-License-Identifier: MIT

// The planner: the plans, worked out at compile time by running the one-symbol step on lanes
// instead of bytes, and laid out as the block kernels' lookup tables.

#include "scans/block_tables.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "scans/scan_state.hpp"

namespace postfix_to_prefix::detail {
namespace {

// The marks that decide a deep effect. An operand pops the marked operators on top and marks the
// first unmarked one, so what four bytes do to the stack depends on where its first four unmarked
// operators lie, not on every mark. The planner works out the deep effects by pattern key, which
// holds the block's operator bits and the marks of the top twelve as far as the fourth unmarked,
// the rest taken as marked: a pattern, of which there are deep_pattern_count, numbered in turn. A
// block that would pop all twelve goes byte by byte.
constexpr unsigned unmarked_reached = block;
constexpr std::size_t pattern_values = std::size_t{1} << operators_in_vector;

constexpr std::size_t choose(std::size_t n, std::size_t k) {
    std::size_t ways = 1;
    for (std::size_t i = 1; i <= k; ++i) {
        ways = ways * (n - k + i) / i;
    }
    return ways;
}

// The patterns of twelve marks with at most four unmarked.
constexpr std::size_t deep_pattern_count = [] {
    std::size_t count = 0;
    for (std::size_t unmarked = 0; unmarked <= unmarked_reached; ++unmarked) {
        count += choose(operators_in_vector, unmarked);
    }
    return count;
}();

// The pattern keys, the pattern's number times 2^block plus the operator bits, in whole parts of
// the planner's work (keys_a_part, below); the keys past the patterns leave their block undecided.
constexpr std::size_t keys_a_part = 256;
constexpr std::size_t pattern_key_count =
    ((deep_pattern_count << block) + keys_a_part - 1) / keys_a_part * keys_a_part;

// The pattern of the kernel's marks, the top of the stack's in the highest bit, of which the top
// operators_in_vector must be right: those marks, the top's in bit operators_in_vector - 1, with
// those past the fourth unmarked set.
constexpr unsigned deep_pattern(std::uint64_t marks) noexcept {
    constexpr unsigned marks_held = std::numeric_limits<std::uint64_t>::digits;
    constexpr std::uint64_t top_bit = std::uint64_t{1} << (marks_held - 1);
    const std::uint64_t unmarked = ~marks & ~(~std::uint64_t{0} >> operators_in_vector);
    std::uint64_t past = unmarked;
    for (unsigned i = 0; i < unmarked_reached; ++i) {
        past &= ~(top_bit >> std::countl_zero(past | 1U));  // all but the one nearest the top
    }
    return static_cast<unsigned>(~(unmarked ^ past) >> (marks_held - operators_in_vector));
}

struct block_plan {
    block_effect effect;
    block_shuffles shuffles;
};

constexpr std::uint8_t lane_from_top(unsigned k) {
    return static_cast<std::uint8_t>(lane_count - k);
}

// What a key says of the mark of the k-th operator from the top of the stack before the block.
enum class mark_known { no, marked, unmarked };

// The top twelve operators of the stack, the bottom one first, and those that a block pushes on
// them, as lanes, for the one-symbol step of scan_state.hpp. Only the marks that the key gives are
// known: once the step reaches an entry whose mark the key does not give (or pops all twelve), the
// key does not decide the block, and the stack reports itself empty, which ends the step.
struct lane_stack {
    struct stack_entry {
        std::uint8_t lane = 0;
        bool from_block = false;
        bool known = true;
        bool marked = false;
    };
    std::array<stack_entry, operators_in_vector + block> entries{};
    std::size_t depth = 0;
    bool reached_unknown = false;

    template <typename MarkOf>
    explicit constexpr lane_stack(const MarkOf& mark_of) {
        for (unsigned k = operators_in_vector; k >= 1; --k) {
            const mark_known mark = mark_of(k);
            entries[depth++] = {lane_from_top(k), false, mark != mark_known::no,
                                mark == mark_known::marked};
        }
    }

    constexpr void push(std::uint8_t lane) { entries[depth++] = {lane, true, true, false}; }
    [[nodiscard]] constexpr bool top_marked() {
        if (depth == 0 || !entries[depth - 1].known) {
            reached_unknown = true;
            return false;
        }
        return entries[depth - 1].marked;
    }
    [[nodiscard]] constexpr std::uint8_t top() const { return entries[depth - 1].lane; }
    constexpr void pop() { --depth; }
    constexpr void mark_top() { entries[depth - 1].marked = true; }
    [[nodiscard]] constexpr bool empty() const { return reached_unknown; }
};

// The first key's marks: the top known_operators.
constexpr lane_stack stack_of_key(std::size_t key) {
    return lane_stack([key](unsigned k) {
        if (k > known_operators) {
            return mark_known::no;
        }
        return ((key >> (block + known_operators - k)) & 1U) != 0 ? mark_known::marked
                                                                  : mark_known::unmarked;
    });
}

// Whether a pattern is one that deep_pattern gives.
constexpr bool is_deep_pattern(unsigned pattern) {
    return operators_in_vector - static_cast<unsigned>(std::popcount(pattern)) <= unmarked_reached;
}

constexpr std::array<std::uint16_t, deep_pattern_count> patterns_in_turn() {
    std::array<std::uint16_t, deep_pattern_count> patterns{};
    std::size_t made = 0;
    for (unsigned pattern = 0; pattern < pattern_values; ++pattern) {
        if (is_deep_pattern(pattern)) {
            patterns[made++] = static_cast<std::uint16_t>(pattern);
        }
    }
    return patterns;
}

constexpr std::array<std::uint16_t, deep_pattern_count> deep_pattern_of = patterns_in_turn();

// A pattern key's marks, as its pattern gives them: those past the fourth unmarked unknown.
constexpr lane_stack stack_of_pattern_key(std::size_t key) {
    const unsigned pattern = deep_pattern_of[key >> block];
    unsigned last_known = operators_in_vector;
    unsigned unmarked = 0;
    for (unsigned position = 0; position < operators_in_vector; ++position) {
        if (((pattern >> (operators_in_vector - 1 - position)) & 1U) == 0 &&
            ++unmarked == unmarked_reached) {
            last_known = position;
        }
    }
    return lane_stack([pattern, last_known](unsigned k) {
        const unsigned position = k - 1;
        if (position > last_known) {
            return mark_known::no;
        }
        return ((pattern >> (operators_in_vector - 1 - position)) & 1U) != 0 ? mark_known::marked
                                                                             : mark_known::unmarked;
    });
}

// Works out what the block with these operator bits does on the stack. A first key's plan carries
// seven: one that would carry fewer is left to the deep key, whose plans may.
constexpr block_plan plan_block(unsigned operator_bits, lane_stack stack, bool may_carry_fewer) {
    block_plan plan;
    block_effect& effect = plan.effect;
    block_shuffles& shuffles = plan.shuffles;
    std::array<std::uint8_t, block + operators_in_vector> written{};
    std::size_t written_count = 0;
    const auto write = [&](std::uint8_t lane) { written[written_count++] = lane; };
    for (unsigned i = 0; i < block; ++i) {  // the block from its last byte back
        const auto lane = static_cast<std::uint8_t>(block - 1 - i);
        if (take_symbol(((operator_bits >> lane) & 1U) != 0, lane, stack, write)) {
            return plan;  // the marks of operators past the known ones decide
        }
    }

    const std::array<lane_stack::stack_entry, operators_in_vector + block>& entries = stack.entries;
    const std::size_t depth = stack.depth;
    if (depth < carried && !may_carry_fewer) {
        return plan;  // it pops more than the five loaded from below can make up for
    }
    std::size_t left_from_before = 0;
    while (left_from_before < depth && !entries[left_from_before].from_block) {
        ++left_from_before;
    }
    effect.undecided = 0;
    effect.written = static_cast<std::uint8_t>(written_count);
    effect.popped = static_cast<std::uint8_t>(operators_in_vector - left_from_before);
    effect.pushed = static_cast<std::uint8_t>(depth - left_from_before);
    for (std::size_t j = left_from_before - 1; j < depth; ++j) {
        if (entries[j].marked) {
            effect.marks_set |=
                static_cast<std::uint16_t>(1U << (marks_set_bits - 1 - (depth - 1 - j)));
        }
    }

    // The result is written backwards: the first byte written is the last in memory.
    shuffles.output.fill(zero_lane);
    for (std::size_t t = 0; t < written_count; ++t) {
        shuffles.output[lane_count - 1 - t] = written[t];
    }
    // The top seven after the block, the top in the last lane; fewer where fewer are left.
    shuffles.carry.fill(zero_lane);
    for (std::size_t j = 0; j < carried && j < depth; ++j) {
        const lane_stack::stack_entry& entry = entries[depth - 1 - j];
        shuffles.carry[lane_count - 1 - j] = entry.lane;
        shuffles.marks[lane_count - 1 - j] = entry.marked ? right_operand_done : 0;
    }
    return plan;
}

constexpr block_plan plan_of_key(std::size_t key) {
    return plan_block(key & ((1U << block) - 1), stack_of_key(key), false);
}

constexpr block_plan plan_of_pattern_key(std::size_t key) {
    if ((key >> block) >= deep_pattern_count) {
        return {};
    }
    // Only what the first key leaves undecided, which it does whatever the marks past the
    // pattern's: its own marks are the pattern's top ones.
    const std::size_t operator_bits = key & ((1U << block) - 1);
    const std::size_t first_key =
        operator_bits |
        (std::size_t{deep_pattern_of[key >> block]} >> (operators_in_vector - known_operators))
            << block;
    if (plan_of_key(first_key).effect.undecided == 0) {
        return {};
    }
    return plan_block(key & ((1U << block) - 1), stack_of_pattern_key(key), true);
}

// The plans are worked out a part at a time, keys_a_part keys each: a compiler bounds the work it
// does for one constant, and all of them at once would pass clang's bound.
static_assert(key_count % keys_a_part == 0 && pattern_key_count % keys_a_part == 0);

template <auto plan_of, std::size_t first_key>
constexpr std::array<block_plan, keys_a_part> make_part() {
    std::array<block_plan, keys_a_part> plans{};
    for (std::size_t key = 0; key < keys_a_part; ++key) {
        plans[key] = plan_of(first_key + key);
    }
    return plans;
}

template <auto plan_of, std::size_t first_key>
constexpr std::array<block_plan, keys_a_part> part_of_plans = make_part<plan_of, first_key>();

template <auto plan_of, std::size_t count, std::size_t... part>
constexpr std::array<block_plan, count> join_parts(std::index_sequence<part...> /*parts*/) {
    std::array<block_plan, count> plans{};
    std::size_t key = 0;
    for (const std::array<block_plan, keys_a_part>* part_plans :
         {&part_of_plans<plan_of, part * keys_a_part>...}) {
        for (const block_plan& plan : *part_plans) {
            plans[key++] = plan;
        }
    }
    return plans;
}

template <auto plan_of, std::size_t count>
constexpr std::array<block_plan, count> all_plans() {
    return join_parts<plan_of, count>(std::make_index_sequence<count / keys_a_part>());
}

constexpr std::array<block_plan, key_count> plans = all_plans<plan_of_key, key_count>();
constexpr std::array<block_plan, pattern_key_count> deep_plans =
    all_plans<plan_of_pattern_key, pattern_key_count>();

// The deep_shuffle_count of block_tables.hpp, which sizes its table of deep shuffles.
static_assert(std::count_if(deep_plans.begin(), deep_plans.end(),
                            [](const block_plan& plan) { return plan.effect.undecided == 0; }) ==
                  deep_shuffle_count,
              "deep_shuffle_count (block_tables.hpp) must be the number of deep plans made");

template <typename Part, std::size_t count, typename Take>
constexpr std::array<Part, count> part_of(const std::array<block_plan, count>& all,
                                          const Take& take) {
    std::array<Part, count> table{};
    for (std::size_t key = 0; key < count; ++key) {
        table[key] = take(all[key]);
    }
    return table;
}

// The deep effects by pattern key, each that decides its block with its shuffles numbered in turn.
constexpr std::array<deep_effect, pattern_key_count> deep_effects_by_pattern_key = [] {
    std::array<deep_effect, pattern_key_count> effects{};
    std::size_t made = 0;
    for (std::size_t key = 0; key < pattern_key_count; ++key) {
        effects[key] = deep_effect{deep_plans[key].effect};
        if (effects[key].undecided == 0) {
            effects[key].shuffles_index = static_cast<std::uint16_t>(made++);
        }
    }
    return effects;
}();
static_assert(std::all_of(deep_effects_by_pattern_key.begin(), deep_effects_by_pattern_key.end(),
                          [](const deep_effect& effect) {
                              return effect.undecided != 0 || effect.popped < operators_in_vector;
                          }));

constexpr std::array<block_shuffles, deep_shuffle_count> gather_deep_shuffles() {
    std::array<block_shuffles, deep_shuffle_count> shuffles{};
    std::size_t made = 0;
    for (const block_plan& plan : deep_plans) {
        if (plan.effect.undecided == 0) {
            shuffles[made++] = plan.shuffles;
        }
    }
    return shuffles;
}

// The number of each pattern of the top twelve marks (that of deep_pattern), by the marks
// themselves, the top's in bit operators_in_vector - 1.
constexpr std::array<std::uint16_t, pattern_values> deep_pattern_numbers = [] {
    std::array<std::uint16_t, pattern_values> numbers{};
    for (std::size_t number = 0; number < deep_pattern_count; ++number) {
        numbers[deep_pattern_of[number]] = static_cast<std::uint16_t>(number);
    }
    std::array<std::uint16_t, pattern_values> by_marks{};
    for (std::size_t marks = 0; marks < pattern_values; ++marks) {
        by_marks[marks] = numbers[deep_pattern(std::uint64_t{marks}
                                               << (std::numeric_limits<std::uint64_t>::digits -
                                                   operators_in_vector))];
    }
    return by_marks;
}();

// The first key's effects, each undecided one with its row of deep_effects, numbered in turn.
constexpr std::array<first_key_effect, key_count> number_rows() {
    std::array<first_key_effect, key_count> effects = part_of<first_key_effect>(
        plans, [](const block_plan& plan) { return first_key_effect{plan.effect}; });
    std::size_t rows = 0;
    for (first_key_effect& effect : effects) {
        if (effect.undecided != 0) {
            effect.deep_row = static_cast<std::uint16_t>(rows++);
        }
    }
    return effects;
}

}  // namespace

constexpr std::array<first_key_effect, key_count> first_key_effects = number_rows();
static_assert(std::all_of(first_key_effects.begin(), first_key_effects.end(),
                          [](const first_key_effect& effect) {
                              return effect.popped <= most_popped;
                          }));
// The deep_rows of block_tables.hpp, which sizes its table of deep effects.
static_assert(std::count_if(first_key_effects.begin(), first_key_effects.end(),
                            [](const first_key_effect& effect) { return effect.undecided != 0; }) ==
                  deep_rows,
              "deep_rows (block_tables.hpp) must be the number of undecided first keys");
constexpr std::array<cache_line_shuffles, key_count> first_key_shuffles =
    part_of<cache_line_shuffles>(
        plans, [](const block_plan& plan) { return cache_line_shuffles{plan.shuffles}; });

// Row by row, for each undecided first key, its deep effects by the marks past the key: the
// twelve marks are the key's and those, and their pattern's effect is the pattern key's.
constexpr std::array<deep_effect, deep_effect_count> deep_effects = [] {
    std::array<deep_effect, deep_effect_count> effects{};
    for (std::size_t key = 0; key < key_count; ++key) {
        const first_key_effect& effect = first_key_effects[key];
        if (effect.undecided == 0) {
            continue;
        }
        const std::size_t operator_bits = key & ((1U << block) - 1);
        const std::size_t key_marks = key >> block;
        for (std::size_t past = 0; past < (std::size_t{1} << marks_past_key); ++past) {
            const std::size_t marks = (key_marks << marks_past_key) | past;
            effects[(std::size_t{effect.deep_row} << marks_past_key) | past] =
                deep_effects_by_pattern_key[(std::size_t{deep_pattern_numbers[marks]} << block) |
                                            operator_bits];
        }
    }
    return effects;
}();
constexpr std::array<block_shuffles, deep_shuffle_count> deep_shuffles = gather_deep_shuffles();

}  // namespace postfix_to_prefix::detail
