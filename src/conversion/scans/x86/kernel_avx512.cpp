// SPDX-License-Identifier: MIT

// The 64-byte block kernel, for x86-64 processors with AVX-512 F, BW, VL, VBMI and VBMI2 (and BMI2
// and POPCNT, which they all have), which the processor is tested for (CPUID and XGETBV) before
// this kernel is chosen. docs/wide-kernel.md tells the whole of it, stage by stage, with a worked
// example.
//
// This file is compiled twice. For the library, with the AVX-512 flags for the whole translation
// unit (CMakeLists.txt), where the compiler targets x86-64: its operations are then the
// processor's own. For the tests and fuzzers alone, without those flags, through
// tests/oracles/avx512_portable.cpp: its operations are then SIMDe's portable implementations and
// those of avx512_operations.hpp, so that every machine tests the kernel byte for byte. Each copy
// lies in a namespace of its own (POSTFIX_TO_PREFIX_AVX512_COPY), and only a scan_state crosses
// between them and the rest of the library, never a vector.
//
// A block is 64 bytes, taken from the back. Planning it, from its bytes alone, works out the
// heights after each byte, which operators complete inside the block and on which operand, the
// block's own symbols in prefix order, the operators that it pushes, and where the operators
// already on the stack that it completes go among its own symbols. Taking it then pops those
// operators from the top of the stack, writes the block's result at once, and pushes the block's
// own. A block that completes the whole expression, or that would pop more operators than one
// vector holds, goes byte by byte, as do the bytes in front of the last whole block.

#include "scans/processor.hpp"

#if defined(POSTFIX_TO_PREFIX_AVX512_PORTABLE_COPY)
#define POSTFIX_TO_PREFIX_AVX512_COPY avx512_portable
#elif defined(POSTFIX_TO_PREFIX_AVX512_KERNEL)
#define POSTFIX_TO_PREFIX_AVX512_COPY avx512_native
#endif

#if defined(POSTFIX_TO_PREFIX_AVX512_COPY)

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "postfix_to_prefix.hpp"
#include "scans/scan_state.hpp"
#include "scans/scans.hpp"
#include "scans/x86/avx512_operations.hpp"

#if defined(POSTFIX_TO_PREFIX_AVX512_KERNEL) && \
    !defined(POSTFIX_TO_PREFIX_AVX512_PORTABLE_COPY) && !defined(POSTFIX_TO_PREFIX_AVX512_NATIVE)
#error "kernel_avx512.cpp needs -mavx512f -mavx512bw -mavx512vl -mavx512vbmi -mavx512vbmi2"
#endif

namespace postfix_to_prefix::detail::POSTFIX_TO_PREFIX_AVX512_COPY {
namespace {

constexpr std::size_t lanes = 64;
constexpr std::uint64_t all_lanes = ~std::uint64_t{0};

// Heights are biased so that they fit unsigned bytes: the height just before the block is
// `bias`, and a block moves it by at most 64 either way.
constexpr int bias = 65;
constexpr std::uint8_t unreached = 0xFF;  // past the block's edge, for the minimums

// The lanes below `count`, as a mask (count up to 64).
constexpr std::uint64_t lanes_below(unsigned count) noexcept {
    return count >= lanes ? all_lanes : (std::uint64_t{1} << count) - 1;
}

__m512i bytes_vector(std::uint8_t value) noexcept {
    return _mm512_set1_epi8(static_cast<char>(value));
}

// 0, 1, ... 63 and 63, 62, ... 0: the lanes' own numbers, as indices for the byte permutes.
__m512i lane_numbers() noexcept {
    std::array<std::uint8_t, lanes> numbers{};
    for (std::size_t i = 0; i < lanes; ++i) {
        numbers[i] = static_cast<std::uint8_t>(i);
    }
    return _mm512_loadu_si512(numbers.data());
}

__m512i reversed_lane_numbers() noexcept {
    return _mm512_sub_epi8(bytes_vector(lanes - 1), lane_numbers());
}

// Lane i takes lane i - k (moved up, toward the block's end), the first k lanes `fill`; and lane i
// takes lane i + k (moved down), the last k lanes `fill`.
__m512i moved_up(__m512i v, unsigned k, __m512i fill) noexcept {
    if (k >= lanes) {
        return fill;
    }
    return _mm512_mask_permutexvar_epi8(fill, all_lanes << k,
                                        _mm512_sub_epi8(lane_numbers(), bytes_vector(k)), v);
}

__m512i moved_down(__m512i v, unsigned k, __m512i fill) noexcept {
    if (k >= lanes) {
        return fill;
    }
    return _mm512_mask_permutexvar_epi8(fill, all_lanes >> k,
                                        _mm512_add_epi8(lane_numbers(), bytes_vector(k)), v);
}

// Lane i takes lane index[i] of v. By the zero-masked intrinsic, whose lanes are all defined: GCC
// 12's unmasked one starts from an undefined vector, and warns that it may be used.
__m512i permuted(__m512i v, __m512i index) noexcept {
    return _mm512_maskz_permutexvar_epi8(all_lanes, index, v);
}

// The lanes of a mask in reverse order, lane 63 first.
std::uint64_t reversed(std::uint64_t mask) noexcept {
    return _mm512_movepi8_mask(permuted(_mm512_movm_epi8(mask), reversed_lane_numbers()));
}

// What a block comes to, from its 64 bytes alone.
struct wide_block_plan {
    // The block's own symbols, in prefix order: its operands, each after the operators that
    // complete on it inside the block, the outermost in the expression first.
    __m512i own;
    // The operators that it pushes, in the order that they are pushed, each with its mark.
    __m512i pushed;
    // where[k]: the place among the own symbols in front of which go the operators from the
    // stack that the block completes at its k-th level above its lowest.
    __m512i where;
    unsigned own_count;
    unsigned levels_completed;  // how many levels of the stack the block completes
};

// The blocks planned at a time, before any of them is taken, each stage of planning done for all
// of them before the next: planning one block is one long chain of dependent shuffles and mask
// round trips, but the chains of different blocks are independent, so each stage issues eight at
// once. Past eight, their vectors no longer fit the 32 registers.
constexpr std::size_t planned_ahead = 8;

// The vectors of the blocks planned together, one for each. A std::array of vectors would drop
// their alignment.
struct planned_vectors {
    __m512i of[planned_ahead];  // NOLINT(*-avoid-c-arrays)
};
using planned_masks = std::array<std::uint64_t, planned_ahead>;

// The heights after each lane, biased: lane i holds bias + the height after byte i - the height
// before the block, from the number of operands up to and including it.
planned_vectors heights_after(const planned_masks& operands, std::size_t count) noexcept {
    planned_vectors heights{};
    for (std::size_t b = 0; b < count; ++b) {
        heights.of[b] = _mm512_maskz_mov_epi8(operands[b], bytes_vector(1));
    }
    for (unsigned k = 1; k < lanes; k *= 2) {
        for (std::size_t b = 0; b < count; ++b) {
            heights.of[b] =
                _mm512_add_epi8(heights.of[b], moved_up(heights.of[b], k, _mm512_setzero_si512()));
        }
    }
    // bias + operands - operators = bias + 2 * count - (i + 1)
    for (std::size_t b = 0; b < count; ++b) {
        heights.of[b] = _mm512_sub_epi8(_mm512_add_epi8(heights.of[b], heights.of[b]),
                                        _mm512_sub_epi8(lane_numbers(), bytes_vector(bias - 1)));
    }
    return heights;
}

// Each operator's leftmost leaf: the last lane j before it whose height before it is at most the
// operator's height before it, less 2 (the operand that raised the height to the operator's
// level). Found by binary lifting over a table of minimums of the heights before, over windows of
// 1, 2, 4, ... 32 lanes. The lanes whose operator completes inside the block come back in
// `landing`, and each such operator's leaf in the vector returned.
planned_vectors leaves_of_operators(const planned_vectors& before, const planned_masks& operators,
                                    planned_masks& landing, std::size_t count) noexcept {
    const __m512i beyond = bytes_vector(unreached);
    constexpr unsigned tables = 6;
    // minimums[t].of[b]: block b's least height before over lanes (i - 2^t, i].
    std::array<planned_vectors, tables> minimums{};
    minimums[0] = before;
    for (unsigned t = 1; t < tables; ++t) {
        const unsigned k = 1U << (t - 1);
        for (std::size_t b = 0; b < count; ++b) {
            minimums[t].of[b] =
                _mm512_min_epu8(minimums[t - 1].of[b], moved_up(minimums[t - 1].of[b], k, beyond));
        }
    }
    // The candidate, plus 64: below 64, it lies before the block, where the minimums read as
    // unreached.
    planned_vectors candidate{};
    for (std::size_t b = 0; b < count; ++b) {
        candidate.of[b] = _mm512_add_epi8(lane_numbers(), bytes_vector(lanes));
    }
    for (unsigned t = tables; t-- > 0;) {
        for (std::size_t b = 0; b < count; ++b) {
            const __m512i threshold = _mm512_sub_epi8(before.of[b], bytes_vector(2));
            const __m512i least =
                _mm512_permutex2var_epi8(beyond, candidate.of[b], minimums[t].of[b]);
            const std::uint64_t none_there = _mm512_cmpgt_epu8_mask(least, threshold);
            candidate.of[b] =
                _mm512_mask_sub_epi8(candidate.of[b], none_there, candidate.of[b],
                                     bytes_vector(static_cast<std::uint8_t>(1U << t)));
        }
    }
    for (std::size_t b = 0; b < count; ++b) {
        const __m512i threshold = _mm512_sub_epi8(before.of[b], bytes_vector(2));
        const __m512i at_candidate =
            _mm512_permutex2var_epi8(beyond, candidate.of[b], before.of[b]);
        landing[b] = operators[b] & _mm512_cmple_epu8_mask(at_candidate, threshold);
        candidate.of[b] = _mm512_sub_epi8(candidate.of[b], bytes_vector(lanes));
    }
    return candidate;
}

// The own lanes' numbers in prefix order, and their keys as sorted: take them from the last to
// the first, then sort them stably by the operand that each lands on (an operand on itself), in
// six passes of a radix sort, one bit of the key each, by compress and expand. The lanes past the
// own ones hold 64, whose key reads as 63, so that they stay last.
planned_vectors sorted_own_lanes(const planned_vectors& keys, const planned_masks& own,
                                 planned_vectors& sorted_keys, std::size_t count) noexcept {
    planned_vectors order{};
    for (std::size_t b = 0; b < count; ++b) {
        order.of[b] = _mm512_mask_compress_epi8(bytes_vector(lanes), reversed(own[b]),
                                                reversed_lane_numbers());
        sorted_keys.of[b] =
            _mm512_permutex2var_epi8(keys.of[b], order.of[b], bytes_vector(lanes - 1));
    }
    for (unsigned bit = 0; bit < 6; ++bit) {
        for (std::size_t b = 0; b < count; ++b) {
            const std::uint64_t ones = _mm512_test_epi8_mask(
                sorted_keys.of[b], bytes_vector(static_cast<std::uint8_t>(1U << bit)));
            const std::uint64_t above_zeros =
                ~lanes_below(static_cast<unsigned>(std::popcount(~ones)));
            order.of[b] =
                _mm512_mask_expand_epi8(_mm512_maskz_compress_epi8(~ones, order.of[b]), above_zeros,
                                        _mm512_maskz_compress_epi8(ones, order.of[b]));
            sorted_keys.of[b] = _mm512_mask_expand_epi8(
                _mm512_maskz_compress_epi8(~ones, sorted_keys.of[b]), above_zeros,
                _mm512_maskz_compress_epi8(ones, sorted_keys.of[b]));
        }
    }
    return order;
}

// The least height after each lane and every later one, for each block.
planned_vectors least_heights_after(const planned_vectors& after, std::size_t count) noexcept {
    planned_vectors least = after;
    for (unsigned k = 1; k < lanes; k *= 2) {
        for (std::size_t b = 0; b < count; ++b) {
            least.of[b] =
                _mm512_min_epu8(least.of[b], moved_down(least.of[b], k, bytes_vector(unreached)));
        }
    }
    return least;
}

// Plans `count` blocks, block b the one that ends 64 * b bytes before `end`, each from its bytes
// alone, into plans[0, count).
void plan_blocks(const char* end, std::size_t count,
                 std::array<wide_block_plan, planned_ahead>& plans) noexcept {
    planned_vectors bytes{};
    planned_masks operators{};
    planned_masks operands{};
    for (std::size_t b = 0; b < count; ++b) {
        bytes.of[b] = _mm512_loadu_si512(end - lanes * (b + 1));
        operators[b] = 0;
        for (const char symbol : {'+', '-', '*', '/', '^'}) {
            operators[b] |= _mm512_cmpeq_epi8_mask(bytes.of[b],
                                                   bytes_vector(static_cast<std::uint8_t>(symbol)));
        }
        operands[b] = ~operators[b];
    }
    const planned_vectors after = heights_after(operands, count);
    planned_vectors before{};
    for (std::size_t b = 0; b < count; ++b) {
        before.of[b] = moved_up(after.of[b], 1, bytes_vector(bias));
    }

    planned_masks landing{};
    const planned_vectors leaves = leaves_of_operators(before, operators, landing, count);
    planned_masks own{};
    planned_vectors keys{};
    for (std::size_t b = 0; b < count; ++b) {
        own[b] = operands[b] | landing[b];
        keys.of[b] = _mm512_mask_mov_epi8(lane_numbers(), landing[b], leaves.of[b]);
    }
    planned_vectors sorted_keys{};
    const planned_vectors order = sorted_own_lanes(keys, own, sorted_keys, count);
    const planned_vectors least_after = least_heights_after(after, count);

    for (std::size_t b = 0; b < count; ++b) {
        wide_block_plan& plan = plans[b];
        plan.own = permuted(bytes.of[b], order.of[b]);
        plan.own_count = static_cast<unsigned>(std::popcount(own[b]));

        // The operators pushed, from the last to the first, which is the order they are pushed
        // in, and their levels. Each is marked when the one pushed after it has its level
        // (the operand between them completed its right-hand side), the last when its level is
        // the height before the block.
        const std::uint64_t outgoing = operators[b] & ~landing[b];
        const std::uint64_t pushed_lanes = reversed(outgoing);
        const __m512i pushed = _mm512_maskz_compress_epi8(
            pushed_lanes, permuted(bytes.of[b], reversed_lane_numbers()));
        const __m512i levels = _mm512_mask_compress_epi8(
            bytes_vector(bias), pushed_lanes, permuted(after.of[b], reversed_lane_numbers()));
        const std::uint64_t marked =
            _mm512_cmpeq_epi8_mask(levels, moved_down(levels, 1, bytes_vector(bias))) &
            lanes_below(static_cast<unsigned>(std::popcount(outgoing)));
        plan.pushed =
            _mm512_mask_add_epi8(pushed, marked, pushed, bytes_vector(right_operand_done));

        // The operands below whose height no later height in the block falls: one for each level
        // that the block completes, the lowest first. The operators from the stack at that level
        // go in front of its group among the own symbols (the operand and the operators landing
        // on it).
        const std::uint64_t lowest_so_far =
            operands[b] & _mm512_cmple_epu8_mask(after.of[b], moved_down(least_after.of[b], 1,
                                                                         bytes_vector(unreached)));
        const std::uint64_t group_starts =
            ~_mm512_cmpeq_epi8_mask(sorted_keys.of[b],
                                    moved_up(sorted_keys.of[b], 1, bytes_vector(unreached))) &
            lanes_below(plan.own_count);
        const __m512i group_places = _mm512_maskz_compress_epi8(group_starts, lane_numbers());
        const std::uint64_t completing = extract_bits(lowest_so_far, operands[b]);
        plan.where = _mm512_maskz_compress_epi8(completing, group_places);
        plan.levels_completed = static_cast<unsigned>(std::popcount(completing));
    }
}

// The scan's state, as the kernel keeps it in registers.
struct kernel_state {
    const char* input;
    std::uint8_t* stack;
    std::size_t unread;
    std::size_t depth;
    char* written_from;
};

// One byte, by the one-symbol step on the stack in memory; true once the last sub-expression is
// complete.
bool take_byte(kernel_state& state) noexcept {
    const char symbol = state.input[--state.unread];
    stack_in_memory in_memory(state.stack, state.depth);
    char*& written_from = state.written_from;
    return take_symbol(is_operator(symbol), symbol, in_memory,
                       [&written_from](char written) { *--written_from = written; });
}

// The top 64 entries of the stack, stack[depth - 63 .. depth], the top in lane 63; lanes below the
// sentinel read as marked, so that none is ever taken for an unmarked one.
__m512i top_of_stack(const kernel_state& state) noexcept {
    if (state.depth >= lanes - 1) {
        return _mm512_loadu_si512(state.stack + state.depth - (lanes - 1));
    }
    std::array<std::uint8_t, lanes> view{};
    view.fill(right_operand_done);
    std::memcpy(view.data() + (lanes - 1 - state.depth), state.stack, state.depth + 1);
    return _mm512_loadu_si512(view.data());
}

// Takes the block that ends at `unread` by its plan, unless it completes the whole expression or
// pops more than the top 63 operators of the stack. False when it does not take the block, which
// then goes byte by byte.
bool take_block(kernel_state& state, const wide_block_plan& plan) noexcept {
    const unsigned levels = plan.levels_completed;
    unsigned completed = 0;  // operators popped from the stack
    __m512i completed_operators = _mm512_setzero_si512();
    std::uint64_t unmarked_completed = 0;  // of those, bit p for the p-th from the bottom
    if (levels > 0) {
        // The block completes every operator above the levels-th unmarked one from the top, and
        // marks that one: it must lie in the vector, above the sentinel.
        const __m512i top = top_of_stack(state);
        const std::uint64_t unmarked = ~_mm512_movepi8_mask(top);
        const auto unmarked_count = static_cast<unsigned>(std::popcount(unmarked));
        if (unmarked_count < levels) {
            return false;
        }
        const auto lane = static_cast<unsigned>(std::countr_zero(
            deposit_bits(std::uint64_t{1} << (unmarked_count - levels), unmarked)));
        if (lane + state.depth < lanes) {  // the sentinel: the expression completes here
            return false;
        }
        completed = lanes - 1 - lane;
        completed_operators =
            _mm512_and_si512(permuted(top, _mm512_add_epi8(lane_numbers(), bytes_vector(lane + 1))),
                             bytes_vector(static_cast<std::uint8_t>(~right_operand_done)));
        unmarked_completed = completed == 0 ? 0 : (unmarked >> (lane + 1)) & lanes_below(completed);
    }

    // Where the completed operators go in the block's result: the p-th from the bottom, at
    // completed level r (the number of unmarked ones below it), in front of own symbol where[r],
    // so at where[r] + p.
    std::array<std::uint8_t, lanes> where{};
    _mm512_storeu_si512(where.data(), plan.where);
    std::array<std::uint64_t, 2> from_stack{};  // the result's places that they take, two words
    unsigned level = 0;
    for (unsigned p = 0; p < completed; ++p) {
        const unsigned place = where[level] + p;
        from_stack[place / lanes] |= std::uint64_t{1} << (place % lanes);
        level += static_cast<unsigned>((unmarked_completed >> p) & 1U);
    }

    const unsigned length = plan.own_count + completed;
    const unsigned low_length = length < lanes ? length : static_cast<unsigned>(lanes);
    const std::uint64_t low_own = lanes_below(low_length) & ~from_stack[0];
    const __m512i low = _mm512_mask_expand_epi8(_mm512_maskz_expand_epi8(low_own, plan.own),
                                                from_stack[0], completed_operators);
    char* const result = state.written_from - length;
    _mm512_mask_storeu_epi8(result, lanes_below(low_length), low);
    if (length > lanes) {
        const auto own_used = static_cast<unsigned>(std::popcount(low_own));
        const auto completed_used = static_cast<unsigned>(std::popcount(from_stack[0]));
        const std::uint64_t high_lanes = lanes_below(length - lanes);
        const __m512i high = _mm512_mask_expand_epi8(
            _mm512_maskz_expand_epi8(high_lanes & ~from_stack[1],
                                     moved_down(plan.own, own_used, _mm512_setzero_si512())),
            from_stack[1], moved_down(completed_operators, completed_used, _mm512_setzero_si512()));
        _mm512_mask_storeu_epi8(result + lanes, high_lanes, high);
    }

    state.depth -= completed;
    if (levels > 0) {
        state.stack[state.depth] |= right_operand_done;
    }
    const unsigned pushed_count = lanes - plan.own_count;
    _mm512_mask_storeu_epi8(state.stack + state.depth + 1, lanes_below(pushed_count), plan.pushed);
    state.depth += pushed_count;
    state.written_from = result;
    state.unread -= lanes;
    return true;
}

bool scan_blocks(scan_state& scan, std::size_t stop) noexcept {
    kernel_state state{scan.input, scan.stack, scan.unread, scan.depth, scan.written_from};
    bool complete = false;
    std::array<wide_block_plan, planned_ahead> plans{};
    while (!complete && state.unread - stop >= lanes) {
        const std::size_t planned = std::min((state.unread - stop) / lanes, planned_ahead);
        plan_blocks(state.input + state.unread, planned, plans);
        // Each block leaves unread where the next one's plan begins: taken by its plan, or byte
        // by byte, all 64 of its bytes unless the scan completes among them.
        for (std::size_t k = 0; k < planned && !complete; ++k) {
            if (!take_block(state, plans[k])) {
                const std::size_t block_stop = state.unread - lanes;
                while (!complete && state.unread > block_stop) {
                    complete = take_byte(state);
                }
            }
        }
    }
    while (!complete && state.unread > stop) {
        complete = take_byte(state);
    }
    scan.unread = state.unread;
    scan.depth = state.depth;
    scan.written_from = state.written_from;
    return complete;
}

}  // namespace

bool scan_blocks_avx512(scan_state& scan, std::size_t stop) noexcept {
    return scan_blocks(scan, stop);
}

}  // namespace postfix_to_prefix::detail::POSTFIX_TO_PREFIX_AVX512_COPY

#if !defined(POSTFIX_TO_PREFIX_AVX512_PORTABLE_COPY)
namespace postfix_to_prefix::detail {

bool scan_blocks_avx512(scan_state& scan, std::size_t stop) noexcept {
    return avx512_native::scan_blocks_avx512(scan, stop);
}

}  // namespace postfix_to_prefix::detail
#endif

#endif
