// SPDX-License-Identifier: MIT

#pragma once

// The block kernels' lookup tables: what four bytes do, worked out in advance for every case that
// decides it.
//
// The byte scan reads the expression from the back and keeps on a stack the operators whose
// operands are not yet complete, each marked once its right-hand operand is. What it does with
// four bytes depends on two things only: which of them are operators, and which of the operators
// near the top of the stack are marked. Together they make a 10-bit key (four bits for the bytes,
// six for the marks), and the plan for each key says what the four bytes do, as its shuffles and
// its effect: which bytes (of the four, and of the top of the stack) are written, in what order,
// as one byte shuffle; the new top of the stack, as a second shuffle; and how many bytes are
// written, how many operators the block pops and pushes, and which marks it sets. So a block
// takes a few vector instructions and no branch that depends on the data, where the byte scan's
// branches on a random tree are unpredictable. The blocks whose outcome depends on more marks than
// the key holds are looked up again by a second key, the deep key (below), and the few that even
// that does not decide go byte by byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace postfix_to_prefix::detail {

inline constexpr unsigned block = 4;            // bytes taken at a time
inline constexpr unsigned known_operators = 6;  // operators on top whose marks are in the key
inline constexpr std::size_t key_count = std::size_t{1} << (block + known_operators);
inline constexpr std::uint8_t zero_lane = 0x80U;  // a shuffle control byte that gives 0

// The 16-byte vector a block works on, lane by lane: 0-3 the block's bytes, in memory order; 4-8
// the five operators of the stack below the carried ones, loaded from memory; 9-15 the top seven,
// the k-th from the top in lane 16 - k, carried from block to block. Shuffles pick lanes by index,
// and give 0 for a control byte with its high bit set.
inline constexpr unsigned lane_count = 16;
inline constexpr unsigned carried = 7;
inline constexpr unsigned loaded_below = 5;
inline constexpr unsigned first_below_lane = block;
inline constexpr unsigned first_carried_lane = first_below_lane + loaded_below;
static_assert(first_carried_lane + carried == lane_count, "every lane has one use");
using vector_bytes = std::array<std::uint8_t, lane_count>;

// The kernels load the stack eight bytes at a time: the carried operators as the last seven of
// the eight that end at the top, into the upper half of the vector, and those below them as the
// last five of the eight that end below the carried ones, shifted up so that the last lands in
// the lane under the carried.
inline constexpr unsigned stack_load = 8;
inline constexpr unsigned below_shift = first_carried_lane - stack_load;  // lanes
static_assert(stack_load == lane_count / 2 && carried == stack_load - 1 &&
                  loaded_below <= stack_load - below_shift,
              "the loads fill the lanes that they are for");

// The operators of the stack that a block can reach in the vector: the carried and those below
// them.
inline constexpr unsigned operators_in_vector = carried + loaded_below;  // twelve

// Blocks need this many operators on the stack: enough that their stores of the result, a vector
// at a time, stay clear of the input still to be read, and that their loads stay within the
// stack.
inline constexpr std::size_t least_depth = 16;
static_assert(least_depth >= lane_count && least_depth >= carried + stack_load - 1);

// The 64 bits of half `half` (lanes 8 * half to 8 * half + 7, the first in the lowest byte) of a
// vector with `inside` in lanes [first, first + count) and `outside` in the others: the masks of
// the vector kernels, as their constants take them.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): lanes, then bytes, as the comment says
constexpr std::uint64_t half_of_lanes(unsigned half, unsigned first, unsigned count,
                                      std::uint8_t inside, std::uint8_t outside = 0) {
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < stack_load; ++i) {
        const unsigned lane = half * stack_load + i;
        const bool in = lane >= first && lane < first + count;
        bits |= std::uint64_t{in ? inside : outside} << (8U * i);
    }
    return bits;
}

// A block pops at most this many of the operators on the stack before it: the bottom one of those
// whose marks the key holds stays (where more would go, the outcome needs more than the key).
inline constexpr unsigned most_popped = known_operators - 1;

// The marks that a block sets, the top bits of the kernel's marks: room for those of all that it
// can push, and that of the new top left from before.
inline constexpr unsigned marks_set_bits = 16;
static_assert(marks_set_bits >= block + 1);

// A block's effect: what it does to the stack and the result, the counts and marks of its plan.
// Read for every block before anything else can go on, so kept small enough to stay in the
// first-level cache.
struct block_effect {
    // The marks that the block sets, as the top marks_set_bits of the kernel's marks (the top of
    // the stack's in the highest bit) once shifted: those of the operators it pushes, and that of
    // the new top left from before.
    std::uint16_t marks_set = 0;  // marks_set_bits
    std::uint8_t undecided = 1;   // the key does not decide the outcome (below)
    std::uint8_t written = 0;     // bytes written to the result
    std::uint8_t popped = 0;      // operators of the stack before the block that it writes out
    std::uint8_t pushed = 0;      // operators of the block left on the stack after it
};

static_assert(std::numeric_limits<decltype(block_effect::marks_set)>::digits == marks_set_bits);

// The first key's effect. Key bits 0-3: which bytes of the block are operators; bit 4 + 6 - k:
// whether the k-th operator from the top of the stack is marked. An undecided first key has
// a row of deep effects (below).
struct alignas(8) first_key_effect : block_effect {
    std::uint16_t deep_row = 0;  // for an undecided key: its row of deep_effects
};

// A deep effect. One that decides its block has a plan of its own, its shuffles in
// deep_shuffles; an undecided one goes byte by byte.
struct alignas(8) deep_effect : block_effect {
    std::uint16_t shuffles_index = 0;  // for an effect that decides its block: in deep_shuffles
};

// The block's shuffles of the vector described above.
struct block_shuffles {
    alignas(16) vector_bytes output{};  // the bytes written, the last in lane 15
    alignas(16) vector_bytes carry{};   // the top seven after the block, lanes 9-15
    alignas(16) vector_bytes marks{};   // marks to set on them
};

// The tables are the library's own, hidden from the dynamic linker where it has a say (ELF), so
// that the kernels reach them directly rather than through the global offset table: a load
// fewer for each table in each block.
#if defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define POSTFIX_TO_PREFIX_LIBRARY_LOCAL __attribute__((visibility("hidden")))
#else
#define POSTFIX_TO_PREFIX_LIBRARY_LOCAL
#endif

// The lookup tables of the first key, in two halves, so that the small one read first, the
// effects, stays in the first-level cache.
POSTFIX_TO_PREFIX_LIBRARY_LOCAL extern const std::array<first_key_effect, key_count>
    first_key_effects;
// The first key's shuffles, read for most blocks, are each on a cache line of their own, so that
// a block reads one line for them, never two.
struct alignas(64) cache_line_shuffles : block_shuffles {};
POSTFIX_TO_PREFIX_LIBRARY_LOCAL extern const std::array<cache_line_shuffles, key_count>
    first_key_shuffles;

// The deep key, for a block that the first key leaves undecided: one that pops past the known
// marks, or more than the five loaded from below make up for. It adds the marks of the seventh to
// the twelfth from the top (in the kernel's marks, the bits under the key's), and the deep effects
// are looked up by the first key's row and those marks: each undecided first key has a row
// of its own, with an effect for each of their values. So a deep effect is one load after the
// first key's, which holds its row. A deep plan may pop more than the vector can make up for from
// below: then it carries only the new top and what it pushes, which is all that the kernel
// stores, and the kernel loads the carried operators again from the stack. A block that the deep
// key does not decide either goes byte by byte.
//
// The lengths of the deep tables are what the planner counts (block_tables.cpp, which tests them
// at compile time): the undecided first keys, and the deep plans that decide their block.
inline constexpr std::size_t deep_rows = 96;
inline constexpr std::size_t deep_shuffle_count = 2448;
inline constexpr unsigned marks_past_key = operators_in_vector - known_operators;
inline constexpr std::size_t deep_effect_count = deep_rows << marks_past_key;
POSTFIX_TO_PREFIX_LIBRARY_LOCAL extern const std::array<deep_effect, deep_effect_count>
    deep_effects;
POSTFIX_TO_PREFIX_LIBRARY_LOCAL extern const std::array<block_shuffles, deep_shuffle_count>
    deep_shuffles;

// Whether a deep plan carries too few to go on from the vector.
constexpr bool carries_too_few(const block_effect& effect) noexcept {
    return effect.popped > effect.pushed + (operators_in_vector - carried);
}

}  // namespace postfix_to_prefix::detail
