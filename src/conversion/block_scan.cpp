// SPDX-License-Identifier: MIT

// The block scan: the byte scan's result, four bytes at a time.
//
// The byte scan reads the expression from the back and keeps the operators still waiting for an
// operand on a stack, each marked once its right-hand operand is complete. What it does with
// four bytes depends on two things only: which of them are operators, and which of the
// innermost waiting operators are marked. Together they make a 10-bit key (four bits for the
// bytes, six for the marks), and tables made at compile time hold, for each key, what the four
// bytes come to: which bytes (of the four, and of the innermost waiting operators) are written,
// in what order, as one byte shuffle; the new innermost operators, as a second shuffle; and how
// many operators the block pops and pushes. So a block takes a few vector instructions and no
// branch that depends on the data, where the byte scan mispredicts about one branch in every
// two bytes of a random expression. The few blocks whose outcome depends on more than the key,
// and the bottom of the stack, go byte by byte.
//
// Where operators and operands repeat a pattern, as in chains, the byte scan's branches are
// predicted and it is a little faster; so the expression is taken in regions of 16 KiB, each by
// the scan that has lately been the faster.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "postfix_to_prefix.hpp"
#include "scans.hpp"

#if defined(POSTFIX_TO_PREFIX_BLOCK_SCAN) && defined(__x86_64__) && \
    (defined(__GNUC__) || defined(__clang__))
#define POSTFIX_TO_PREFIX_HAS_BLOCK_SCAN 1
#include <immintrin.h>
#endif

namespace postfix_to_prefix::detail {

#ifdef POSTFIX_TO_PREFIX_HAS_BLOCK_SCAN
namespace {

// Marks a waiting operator whose right-hand operand is complete, as in the byte scan.
constexpr std::uint8_t right_operand_done = 0x80U;

constexpr unsigned block = 4;            // bytes taken at a time
constexpr unsigned known_operators = 6;  // waiting operators whose marks are in the key
constexpr std::size_t key_count = std::size_t{1} << (block + known_operators);
// The block path needs this many operators waiting: more than it can pop, and enough that its
// 16-byte store of the result stays clear of the input still to be read (see below).
constexpr std::size_t least_depth = 16;
constexpr std::uint8_t zero_lane = 0x80U;  // a shuffle control byte that gives 0

// The vector a block works on, lane by lane: 0-3 the block's bytes, in memory order; then the
// twelve innermost waiting operators, the k-th innermost in lane 16 - k. The seven innermost
// (lanes 9-15) are carried from block to block in a register; the five below them are loaded.
constexpr std::uint8_t lane_of_waiting(unsigned k) { return static_cast<std::uint8_t>(16 - k); }
constexpr unsigned carried = 7;

// What a block does, for one key. Key bits 0-3: which bytes of the block are operators; bit
// 4 + 6 - k: whether the k-th innermost waiting operator is marked. Read for every block before
// anything else can go on, so kept small enough to stay in the first-level cache.
struct alignas(8) block_move {
    // The marks that the block sets, as the top 16 bits of the marks register (see the scan)
    // once shifted: those of the operators it pushes, and that of the innermost one left from
    // before.
    std::uint16_t marks_set = 0;
    std::uint8_t falls_back = 1;  // the outcome needs more than the key: go byte by byte
    std::uint8_t written = 0;     // bytes written to the result
    std::uint8_t popped = 0;      // waiting operators from before the block that it writes out
    std::uint8_t pushed = 0;      // operators of the block still waiting after it
};

// The block's shuffles of the vector described above.
struct block_shuffles {
    alignas(16) std::array<std::uint8_t, 16> output{};  // the bytes written, the last in lane 15
    alignas(16) std::array<std::uint8_t, 16> carry{};   // the next seven innermost, lanes 9-15
    alignas(16) std::array<std::uint8_t, 16> marks{};   // marks to set on them
};

struct block_plan {
    block_move move;
    block_shuffles shuffles;
};

// Works out one key by running the byte scan on lanes instead of bytes.
constexpr block_plan plan_block(std::size_t key) {
    struct waiting {
        std::uint8_t lane = 0;
        bool from_block = false;
        bool marked = false;
    };
    // The twelve innermost waiting operators, the outermost first; only the marks of the
    // innermost six are known.
    std::array<waiting, 12 + block> stack{};
    std::size_t depth = 0;
    for (unsigned k = 12; k >= 1; --k) {
        const bool marked =
            k <= known_operators && ((key >> (block + known_operators - k)) & 1U) != 0;
        stack[depth++] = {lane_of_waiting(k), false, marked};
    }
    constexpr std::size_t unknown_below = 12 - known_operators;  // entries below the known ones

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

    if (depth + 5 < 12) {
        return plan;  // it pops more than the five loaded from below can make up for
    }
    std::size_t left_from_before = 0;
    while (left_from_before < depth && !stack[left_from_before].from_block) {
        ++left_from_before;
    }
    move.falls_back = 0;
    move.written = static_cast<std::uint8_t>(written_count);
    move.popped = static_cast<std::uint8_t>(12 - left_from_before);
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

// The plans in two tables, so that the small part read first stays in the first-level cache.
template <typename Part, typename Take>
constexpr std::array<Part, key_count> part_of_plans(const Take& take) {
    std::array<Part, key_count> table{};
    for (std::size_t key = 0; key < key_count; ++key) {
        table[key] = take((*plans[key / quarter])[key % quarter]);
    }
    return table;
}

constexpr std::array<block_move, key_count> moves =
    part_of_plans<block_move>([](const block_plan& plan) { return plan.move; });
constexpr std::array<block_shuffles, key_count> shuffles =
    part_of_plans<block_shuffles>([](const block_plan& plan) { return plan.shuffles; });

// The state of a scan, shared by its byte and block parts. The stack of waiting operators,
// marked as in the byte scan, is an array: stack[0] is an unmarked sentinel and the operators
// are stack[1..depth].
struct scan_state {
    const char* input = nullptr;
    std::size_t unread = 0;  // input[0, unread) is still to be read
    char* written_from = nullptr;
    std::uint8_t* stack = nullptr;
    std::size_t depth = 0;
};

// The byte scan over input[stop, unread), as the reference does it, with the top of the stack
// in a register. True once the last sub-expression is complete.
bool scan_bytes(scan_state& scan, std::size_t stop) {
    const char* const input = scan.input;
    std::uint8_t* const stack = scan.stack;
    std::size_t unread = scan.unread;
    std::size_t depth = scan.depth;
    char* written_from = scan.written_from;
    unsigned top = stack[depth];
    bool complete = false;
    while (unread > stop) {
        const char symbol = input[--unread];
        if (is_operator(symbol)) {
            stack[depth++] = static_cast<std::uint8_t>(top);
            top = static_cast<std::uint8_t>(symbol);
            continue;
        }
        *--written_from = symbol;
        while ((top & right_operand_done) != 0) {
            *--written_from = static_cast<char>(top & ~unsigned{right_operand_done});
            top = stack[--depth];
        }
        if (depth == 0) {
            complete = true;
            break;
        }
        top |= right_operand_done;
    }
    stack[depth] = static_cast<std::uint8_t>(top);
    scan.unread = unread;
    scan.depth = depth;
    scan.written_from = written_from;
    return complete;
}

// The marks of the 64 stack entries from stack[depth - 70] to stack[depth - 7], the last one's in
// bit 63; entries below the sentinel count as unmarked.
__attribute__((target("ssse3"))) std::uint64_t marks_below_innermost(const std::uint8_t* stack,
                                                                     std::size_t depth) {
    std::uint64_t marks = 0;
    if (depth < 71) {
        for (std::size_t below = 0; below < 64 && below + 7 <= depth; ++below) {
            marks |= static_cast<std::uint64_t>(stack[depth - 7 - below] >> 7U) << (63 - below);
        }
        return marks;
    }
    for (std::size_t part = 0; part < 4; ++part) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(stack + depth - 70 + 16 * part));
        marks |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes)))
                 << (16U * part);
    }
    return marks;
}

// The block scan over input[stop, unread), byte by byte where the stack is too shallow or a
// block falls back. True once the last sub-expression is complete.
__attribute__((target("ssse3"))) bool scan_blocks(scan_state& scan, std::size_t stop) {
    const __m128i without_marks = _mm_set_epi64x(0x7F7F7F7F7F7F7F7F, 0x7F7F7F7FFFFFFFFF);
    const __m128i lanes_below = _mm_set_epi64x(0xFF, static_cast<long long>(0xFFFFFFFF00000000));
    const __m128i plus = _mm_set1_epi8('+');
    const __m128i minus = _mm_set1_epi8('-');
    const __m128i times = _mm_set1_epi8('*');
    const __m128i divide = _mm_set1_epi8('/');
    const __m128i power = _mm_set1_epi8('^');

    const char* const input = scan.input;
    std::uint8_t* const stack = scan.stack;
    std::size_t unread = scan.unread;
    std::size_t depth = scan.depth;
    char* written_from = scan.written_from;

    // The seven innermost waiting operators, in lanes 9-15 (lanes 0-8 zero), once loaded.
    __m128i innermost = _mm_setzero_si128();
    bool innermost_loaded = false;
    // Their marks, and those of the operators below them, as bits: the innermost's in bit 63.
    // The key is made from these with a few integer instructions, rather than from the vector.
    // Only the top `marks_known` bits are right; when too few are, they are loaded again.
    std::uint64_t marks = 0;
    unsigned marks_known = 0;

    // One byte as the byte scan takes it, on the stack in memory; true once the last
    // sub-expression is complete. Inline rather than a call of scan_bytes, whose state would
    // have to be stored and loaded again around every block that falls back: 5-7 % of the time
    // on a random tree.
    const auto step = [&](char symbol) {
        innermost_loaded = false;
        if (is_operator(symbol)) {
            stack[++depth] = static_cast<std::uint8_t>(symbol);
            return false;
        }
        *--written_from = symbol;
        while ((stack[depth] & right_operand_done) != 0) {
            *--written_from = static_cast<char>(stack[depth--] & ~right_operand_done);
        }
        if (depth == 0) {
            return true;
        }
        stack[depth] |= right_operand_done;
        return false;
    };

    bool complete = false;
    while (unread > stop && !complete) {
        if (unread - stop < block || depth < least_depth) {
            complete = step(input[--unread]);
            continue;
        }
        if (!innermost_loaded) {
            std::uint64_t top = 0;
            std::memcpy(&top, stack + depth - 7, sizeof top);
            innermost = _mm_set_epi64x(static_cast<long long>(top & ~std::uint64_t{0xFF}), 0);
            innermost_loaded = true;
            marks_known = 0;
        }
        if (marks_known < 8) {
            // The seven innermost from the register, the rest from the stack below them: the
            // stack's top was stored moments ago, and loading it would wait for that store.
            marks = (static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(innermost)))
                     << 48U) |
                    (marks_below_innermost(stack, depth) >> 7U);
            marks_known = 64;
        }

        // The key comes from the block and the marks alone, so that the next block's key never
        // waits for the loads and shuffles of this one.
        std::uint32_t block_bytes = 0;
        std::memcpy(&block_bytes, input + unread - block, block);
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(block_bytes));
        const __m128i operators = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, plus), _mm_cmpeq_epi8(bytes, minus)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, times), _mm_cmpeq_epi8(bytes, divide))),
            _mm_cmpeq_epi8(bytes, power));
        const std::size_t key = (static_cast<unsigned>(_mm_movemask_epi8(operators)) & 0xFU) |
                                static_cast<std::size_t>(marks >> (64 - known_operators)) << block;
        const block_move& move = moves[key];
        if (move.falls_back != 0) {
            for (unsigned i = 0; i < block && !complete; ++i) {
                complete = step(input[--unread]);
            }
            continue;
        }
        const block_shuffles& plan = shuffles[key];

        // stack[depth - 14 .. depth - 7], shifted so that the top five land in lanes 4-8.
        const __m128i below = _mm_and_si128(
            _mm_slli_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(stack + depth - 14)),
                           1),
            lanes_below);
        const __m128i symbols = _mm_or_si128(_mm_or_si128(innermost, bytes), below);

        // Written 16 bytes at a time, of which the last `written` are the result's. The store
        // reaches 16 bytes back from the write position, which lies as many bytes past the read
        // position as operators wait (each byte read is written, or waits on the stack): with at
        // least 16 waiting it never reaches the input still to be read, and what it leaves in
        // front of the result is overwritten later.
        const __m128i output =
            _mm_shuffle_epi8(_mm_and_si128(symbols, without_marks),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(plan.output.data())));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(written_from - 16), output);
        written_from -= move.written;

        innermost = _mm_or_si128(
            _mm_shuffle_epi8(symbols,
                             _mm_load_si128(reinterpret_cast<const __m128i*>(plan.carry.data()))),
            _mm_load_si128(reinterpret_cast<const __m128i*>(plan.marks.data())));
        depth = depth - move.popped + move.pushed;
        marks = ((marks << move.popped) >> move.pushed) |
                (static_cast<std::uint64_t>(move.marks_set) << 48U);
        marks_known = std::min(marks_known - move.popped + move.pushed, 64U);
        // What changed on the stack, the new top of what was there (its mark) and what was
        // pushed, stored from there up; the bytes past the top are never read.
        const auto top_seven =
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(innermost, innermost)));
        const std::uint64_t changed = top_seven >> (8U * (7U - move.pushed));
        std::memcpy(stack + depth - move.pushed, &changed, sizeof changed);
        unread -= block;
    }
    scan.unread = unread;
    scan.depth = depth;
    scan.written_from = written_from;
    return complete;
}

// Chooses, region by region, the scan that has lately been the faster: the block scan wins by
// far where operators and operands come in no pattern, the byte scan by a little where they
// repeat one, as in chains, which its branches predict. A scan's cost is the median of its time
// per byte on the last three regions it ran, so that one region slowed by something else (an
// interrupt, a page fault) does not decide. Now and then the scan not in use runs three regions,
// to see whether the expression has changed; the scan in use gives way only to one faster by more
// than 5 %, so that two scans about as fast do not take turns, and the longer it stays the
// faster, the rarer these probes.
class scan_chooser {
  public:
    [[nodiscard]] bool blocks_next() const { return probing_ != blocks_in_use_; }

    void record(bool blocks, double seconds_per_byte) {
        const auto scan = static_cast<std::size_t>(blocks);
        recent_[scan][samples_[scan]++ % recent_[scan].size()] = seconds_per_byte;
        if (--regions_left_ > 0) {
            return;
        }
        if (probing_) {
            const auto in_use = static_cast<std::size_t>(blocks_in_use_);
            if (cost(1 - in_use) < switch_margin * cost(in_use)) {
                blocks_in_use_ = !blocks_in_use_;
                probe_interval_ = first_probe_interval;
            } else {
                probe_interval_ = std::min(probe_interval_ * 2, longest_probe_interval);
            }
            regions_left_ = probe_interval_;
        } else {
            regions_left_ = probe_length;
        }
        probing_ = !probing_;
    }

  private:
    [[nodiscard]] double cost(std::size_t scan) const {
        const std::array<double, probe_length>& times = recent_[scan];
        return std::max(std::min(times[0], times[1]),
                        std::min(std::max(times[0], times[1]), times[2]));
    }

    static constexpr unsigned probe_length = 3;
    static constexpr double switch_margin = 0.95;
    static constexpr unsigned first_probe_interval = 8;
    static constexpr unsigned longest_probe_interval = 256;
    std::array<std::array<double, probe_length>, 2> recent_{};
    std::array<std::size_t, 2> samples_{};
    bool blocks_in_use_ = true;
    bool probing_ = false;
    unsigned regions_left_ = probe_length;  // first three regions by blocks, then three by bytes
    unsigned probe_interval_ = first_probe_interval;
};

std::optional<std::size_t> scan_in_regions(const char* input, std::size_t length, char* result_end,
                                           region_policy policy) {
    // Behind the stack, room for a block's 8-byte store past the top. Left uninitialised: only
    // what the stack reaches is ever read.
    auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(  // NOLINT(*-avoid-c-arrays)
        length + 1 + 8);
    storage[0] = 0;
    scan_state scan;
    scan.input = input;
    scan.unread = length;
    scan.written_from = result_end;
    scan.stack = storage.get();

    scan_chooser chooser;
    bool blocks = false;
    while (scan.unread > 0) {
        const std::size_t stop = scan.unread > region_length ? scan.unread - region_length : 0;
        switch (policy) {
            case region_policy::fastest:
                blocks = chooser.blocks_next();
                break;
            case region_policy::blocks:
                blocks = true;
                break;
            case region_policy::alternate:
                blocks = !blocks;
                break;
        }
        // Timed only where a choice follows: not after the last region.
        const bool timed = policy == region_policy::fastest && stop != 0;
        const std::size_t from = scan.unread;
        const auto start =
            timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        if (blocks ? scan_blocks(scan, stop) : scan_bytes(scan, stop)) {
            return scan.unread;
        }
        if (timed) {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            chooser.record(blocks, elapsed.count() / static_cast<double>(from - scan.unread));
        }
    }
    return std::nullopt;
}

}  // namespace

bool block_scan_available() noexcept {
    // NOLINTNEXTLINE(readability-implicit-bool-conversion): the builtin's int, as documented
    return __builtin_cpu_supports("ssse3");
}

std::optional<std::size_t> convert_last_subexpression_by_blocks(const char* input,
                                                                std::size_t length,
                                                                char* result_end,
                                                                region_policy policy) {
    if (block_scan_available()) {
        return scan_in_regions(input, length, result_end, policy);
    }
    return convert_last_subexpression_by_bytes(input, length, result_end);
}

#else

bool block_scan_available() noexcept { return false; }

std::optional<std::size_t> convert_last_subexpression_by_blocks(const char* input,
                                                                std::size_t length,
                                                                char* result_end,
                                                                region_policy /*policy*/) {
    return convert_last_subexpression_by_bytes(input, length, result_end);
}

#endif

}  // namespace postfix_to_prefix::detail
