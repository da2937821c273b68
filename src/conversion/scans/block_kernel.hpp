// SPDX-License-Identifier: MIT

#pragma once

// The block kernel, written once over the vector operations of a processor family (the `Lanes` of
// x86/kernel_ssse3.cpp, arm/kernel_neon.cpp, and the tests' generic kernel in plain C++).
// Included by those files alone.
//
// `Lanes` gives a 16-byte `vector` laid out as block_tables.hpp says, and these operations, each
// with the lanes of block_tables.hpp and its numbers as they are now:
// - `load_block(from)`: lanes 0-3 from[0..3], the rest zero;
// - `load_carried(from)`: the carried lanes, 9-15, from[1..7] (the last seven of eight bytes),
//   the rest zero;
// - `load_below(from)`: the lanes below them, 4-8, from[3..7] (the last five of eight bytes, moved
//   up by below_shift lanes), the rest zero;
// - `high_bits(from)`: the high bits of from[0..15], from[i]'s in bit i;
// - `high_bits(vector)`: the same of the vector's lanes;
// - `either(a, b)`, `without_marks(v)` (clears the high bit of lanes 4-15), `with_bits(v,
//   bytes)` (sets the bits of `bytes` in each lane) and `shuffle(v, control)`;
// - `store(to, v)`: all sixteen lanes to to[0..15];
// - `lanes_8_to_15(v)`: the upper half, lanes 8-15, as one word, lane 8 its lowest byte.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "scans/block_tables.hpp"
#include "scans/scan_state.hpp"

namespace postfix_to_prefix::detail {

// Kept out of the kernel's loop, which needs it only after a block that fell back: inlined, it
// costs the loop registers, and the loop is slower.
#if defined(__GNUC__) || defined(__clang__)
#define POSTFIX_TO_PREFIX_OUT_OF_LINE [[gnu::noinline]]
#elif defined(_MSC_VER)
#define POSTFIX_TO_PREFIX_OUT_OF_LINE __declspec(noinline)
#else
#define POSTFIX_TO_PREFIX_OUT_OF_LINE
#endif

// The kernel's marks of the operators on the stack, one bit each, the top's the highest.
inline constexpr unsigned mark_bits = std::numeric_limits<std::uint64_t>::digits;
static_assert(mark_bits % lane_count == 0 && mark_bits >= lane_count + carried);

// The marks are loaded again, from the vector and the stack, when fewer of them than this are
// right: enough for the key, and for all that a block can pop.
inline constexpr unsigned least_marks_known = 8;
static_assert(least_marks_known >= known_operators && least_marks_known >= most_popped);

// The marks of the mark_bits stack entries below the carried ones, from stack[depth - carried]
// down, that one's in the highest bit; entries below the sentinel count as unmarked.
template <typename Lanes>
POSTFIX_TO_PREFIX_OUT_OF_LINE std::uint64_t marks_below_carried(const std::uint8_t* stack,
                                                                std::size_t depth) noexcept {
    constexpr std::size_t deepest = carried + mark_bits - 1;  // how far below the top it lies
    std::uint64_t marks = 0;
    if (depth <= deepest) {
        for (std::size_t below = 0; below < mark_bits && below + carried <= depth; ++below) {
            marks |=
                static_cast<std::uint64_t>(stack[depth - carried - below] >> right_operand_done_bit)
                << (mark_bits - 1 - below);
        }
        return marks;
    }
    for (std::size_t part = 0; part < mark_bits / lane_count; ++part) {
        marks |= static_cast<std::uint64_t>(
                     Lanes::high_bits(stack + depth - deepest + lane_count * part))
                 << (lane_count * part);
    }
    return marks;
}

// The last lanes of v, from lane_count - 1 - pushed on, to to[0..pushed], and zeros after them up
// to the end of the upper half's word.
template <typename Lanes>
void store_top(std::uint8_t* to, const typename Lanes::vector& v, unsigned pushed) noexcept {
    static_assert(block + 1 <= lane_count / 2, "what a block pushes, and one more, fits the word");
    const std::uint64_t last = Lanes::lanes_8_to_15(v) >> (8U * (lane_count / 2 - 1 - pushed));
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, &last, sizeof last);
    } else {
        for (unsigned i = 0; i < sizeof last; ++i) {
            to[i] = static_cast<std::uint8_t>(last >> (8U * i));
        }
    }
}

// The kernel tells operators from operands for a span of bytes at a time, a byte of flags each, 1
// for an operator: a plain loop over many bytes, which compilers turn into vector instructions,
// costs less than a test in every block. The span is short enough that its bytes are still in the
// first-level cache when the blocks read them.
inline constexpr std::size_t flagged_span = 2048;

// The batches go from the last to the first, so that the loads go downward from span to span, as
// the scan does, and the processor's prefetcher fetches the bytes below ahead of them.
inline void flag_operators(const char* from, std::size_t count, std::uint8_t* flags) noexcept {
    constexpr std::size_t batch = 64;
    std::size_t end = count;
    for (; end >= batch; end -= batch) {
        for (std::size_t i = end - batch; i < end; ++i) {
            flags[i] = static_cast<std::uint8_t>(one_if_operator(from[i]));
        }
    }
    for (std::size_t i = 0; i < end; ++i) {
        flags[i] = static_cast<std::uint8_t>(one_if_operator(from[i]));
    }
}

// Prefetches bytes[0, count): asks for them from memory ahead of their use, a cache line at a
// time, where the compiler can. The kernel reads the expression from the back, a way that the
// processor's own prefetcher does not always follow far enough.
inline void prefetch(const char* bytes, std::size_t count) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    constexpr std::size_t line = 64;
    for (std::size_t at = 0; at < count; at += line) {
        __builtin_prefetch(bytes + at);
    }
#else
    static_cast<void>(bytes);
    static_cast<void>(count);
#endif
}

// Where the flags' span starts once the block that ends at `unread` lies in it: where it did,
// while it still holds that block; otherwise up to flagged_span bytes back from `unread`, as far as
// `stop`, which are flagged here. The bytes are flagged anew also when bytes were taken one by
// one below the span.
inline std::size_t flag_span_of_block(const char* input, std::size_t stop, std::size_t unread,
                                      std::size_t span_stop, std::uint8_t* flags) noexcept {
    if (unread >= span_stop + block) {
        return span_stop;
    }
    const std::size_t new_stop = unread - std::min(unread - stop, flagged_span);
    flag_operators(input + new_stop, unread - new_stop, flags);
    // The span below is prefetched now, so that its bytes are on their way while these blocks
    // are taken.
    const std::size_t ahead_stop = new_stop - std::min(new_stop - stop, flagged_span);
    prefetch(input + ahead_stop, new_stop - ahead_stop);
    return new_stop;
}

// The operator bits of a block, bit i set when byte i is an operator, from its four flags.
inline unsigned operator_bits_of(const std::uint8_t* flags) noexcept {
    static_assert(block == 4, "four flags in one 32-bit word");
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t four = 0;
        std::memcpy(&four, flags, sizeof four);
        // Flag i, 0 or 1, is bit 8i of the word; the product moves it to bit 24 + i, and no other
        // of its terms reaches bits 24-27 or carries into them.
        constexpr std::uint32_t gather = 0x01020408U;
        return ((four * gather) >> 24U) & ((1U << block) - 1);
    } else {
        unsigned bits = 0;
        for (unsigned i = 0; i < block; ++i) {
            bits |= static_cast<unsigned>(flags[i]) << i;
        }
        return bits;
    }
}

// The marks after one byte has taken the stack from depth `before` to `after`: a push adds an
// unmarked one, an operand pops some and marks the new top.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the marks, then the depths, as said
inline void follow_marks(std::uint64_t& marks, unsigned& marks_known, std::size_t before,
                         std::size_t after) noexcept {
    if (after > before) {
        marks >>= 1U;
        marks_known = std::min(marks_known + 1, mark_bits);
        return;
    }
    const auto popped = static_cast<unsigned>(std::min<std::size_t>(before - after, mark_bits - 1));
    marks = (marks << popped) | (std::uint64_t{1} << (mark_bits - 1));
    marks_known = marks_known > popped ? marks_known - popped : 0;
}

// One call of a block kernel: input[stop, unread) taken block by block, in series of blocks, and
// byte by byte where the stack is too shallow for blocks or a block's plan leaves it undecided. Its
// member functions, each below by name:
// - take_byte: one byte, as the byte scan takes it;
// - take_series: blocks one after another, each by its plan, while the span's flags last, the
//   stack is deep enough and the carried operators stay in the vector;
// - first_key: a block's key, from its operator flags and the marks;
// - take_block: a block by its plan, as one shuffle for the result and one for the carried;
// - deep_effect_of: a block that the first key leaves undecided, by the deep key;
// - take_block_by_bytes: a block that even the deep key does not decide;
// - know_marks: the marks loaded again when too few are known.
template <typename Lanes>
class block_kernel {
    using vector = typename Lanes::vector;

  public:
    // `flags` is the room for a span's flags: apart from the scan's state, which the compiler
    // then keeps in registers, as it could not in an object whose array's address is taken.
    block_kernel(const scan_state& scan, std::uint8_t* flags) noexcept
        : input_(scan.input),
          stack_(scan.stack),
          unread_(scan.unread),
          depth_(scan.depth),
          written_from_(scan.written_from),
          flags_(flags),
          span_stop_(scan.unread) {}

    // True once the last sub-expression is complete.
    bool take(std::size_t stop) noexcept {
        bool complete = false;
        while (unread_ > stop && !complete) {
            if (unread_ - stop < block || depth_ < least_depth) {
                complete = take_byte(input_[--unread_]);
            } else {
                complete = take_series(stop);
            }
        }
        return complete;
    }

    void store_into(scan_state& scan) const noexcept {
        scan.unread = unread_;
        scan.depth = depth_;
        scan.written_from = written_from_;
    }

  private:
    // One byte as the byte scan takes it, on the stack in memory; true once the last
    // sub-expression is complete. Inline rather than a call of scan_bytes, whose state would
    // have to be stored and loaded again around every block left undecided. The marks follow
    // it, so that after a block left undecided they need loading again only when too few are
    // left.
    bool take_byte(char symbol) noexcept {
        const std::size_t before = depth_;
        stack_in_memory in_memory(stack_, depth_);
        char*& written_from = written_from_;
        const bool done = take_symbol(is_operator(symbol), symbol, in_memory,
                                      [&written_from](char written) { *--written_from = written; });
        follow_marks(marks_, marks_known_, before, depth_);
        return done;
    }

    // A series of blocks, as long as the span's flags last and the stack is deep enough, and no
    // block goes byte by byte or leaves the carried operators to be loaded again. It starts with
    // the eight bytes that end at the top. True once the last sub-expression is complete.
    bool take_series(std::size_t stop) noexcept {
        span_stop_ = flag_span_of_block(input_, stop, unread_, span_stop_, flags_);
        carried_ = Lanes::load_carried(stack_ + depth_ - (stack_load - 1));
        const std::size_t last_block_end = span_stop_ + block;
        do {
            know_marks(least_marks_known);
            // The key comes from the block's flags and the marks alone, so that the next block's
            // key never waits for the loads and shuffles of this one.
            const std::size_t key = first_key();
            const vector bytes = Lanes::load_block(input_ + unread_ - block);
            const first_key_effect& effect = first_key_effects[key];
            if (effect.undecided == 0) {
                take_block(bytes, effect, first_key_shuffles[key]);
                continue;
            }
            const deep_effect& deep = deep_effect_of(effect);
            if (deep.undecided != 0) {
                return take_block_by_bytes();
            }
            take_block(bytes, deep, deep_shuffles[deep.shuffles_index]);
            if (carries_too_few(deep)) {
                return false;
            }
        } while (unread_ >= last_block_end && depth_ >= least_depth);
        return false;
    }

    // The block that ends at unread_: its operator bits, and the marks of the top known_operators
    // of the stack above them.
    [[nodiscard]] std::size_t first_key() const noexcept {
        const unsigned operator_bits = operator_bits_of(flags_ + (unread_ - block - span_stop_));
        return operator_bits | static_cast<std::size_t>(marks_ >> (mark_bits - known_operators))
                                   << block;
    }

    // For an undecided first key: the deep effect in its row by the marks past the key, which
    // needs the marks of all that the vector holds.
    const deep_effect& deep_effect_of(const first_key_effect& effect) noexcept {
        know_marks(operators_in_vector);
        const std::size_t marks_past =
            (marks_ >> (mark_bits - operators_in_vector)) & ((1U << marks_past_key) - 1);
        return deep_effects[(std::size_t{effect.deep_row} << marks_past_key) | marks_past];
    }

    // The block by its plan.
    void take_block(const vector& bytes, const block_effect& effect,
                    const block_shuffles& shuffles) noexcept {
        // Those below from the eight bytes that end under the carried ones.
        const vector symbols =
            Lanes::either(Lanes::either(carried_, bytes),
                          Lanes::load_below(stack_ + depth_ - carried - (stack_load - 1)));

        // Written a vector at a time, of which the last `written` bytes are the result's. The
        // store reaches lane_count bytes back from the write position, which lies as many bytes
        // past the read position as there are operators on the stack (each byte read is written,
        // or is on the stack): with least_depth of them it never reaches the input still to be
        // read, and what it leaves in front of the result is overwritten later.
        Lanes::store(written_from_ - lane_count,
                     Lanes::shuffle(Lanes::without_marks(symbols), shuffles.output));
        written_from_ -= effect.written;

        depth_ = depth_ - effect.popped + effect.pushed;
        marks_ = ((marks_ << effect.popped) >> effect.pushed) |
                 (static_cast<std::uint64_t>(effect.marks_set) << (mark_bits - marks_set_bits));
        marks_known_ = std::min(marks_known_ - effect.popped + effect.pushed, mark_bits);
        carried_ = Lanes::with_bits(Lanes::shuffle(symbols, shuffles.carry), shuffles.marks);
        // What changed on the stack, the new top of what was there (its mark) and what was
        // pushed, stored from there up; the bytes past the top are never read.
        store_top<Lanes>(stack_ + depth_ - effect.pushed, carried_, effect.pushed);
        unread_ -= block;
    }

    // The block that ends at unread_, byte by byte; true once the last sub-expression is
    // complete.
    bool take_block_by_bytes() noexcept {
        bool done = false;
        for (unsigned i = 0; i < block && !done; ++i) {
            done = take_byte(input_[--unread_]);
        }
        return done;
    }

    // At least `needed` marks known, loaded again if fewer are: the carried ones from the
    // register, the rest from the stack below them, as the stack's top was stored moments ago,
    // and loading it would wait for that store.
    void know_marks(unsigned needed) noexcept {
        if (marks_known_ < needed) {
            marks_ = (static_cast<std::uint64_t>(Lanes::high_bits(carried_))
                      << (mark_bits - lane_count)) |
                     (marks_below_carried<Lanes>(stack_, depth_) >> carried);
            marks_known_ = mark_bits;
        }
    }

    const char* input_;
    std::uint8_t* stack_;
    std::size_t unread_;
    std::size_t depth_;
    char* written_from_;

    // The carried operators, the top of the stack, in their lanes (the others zero): loaded at
    // the start of each series of blocks, then carried from block to block.
    vector carried_{};
    // Their marks, and those of the operators below them, as bits: the top's the highest.
    // The key is made from these with a few integer instructions, rather than from the vector.
    // Only the top `marks_known_` bits are right; when too few are, they are loaded again.
    std::uint64_t marks_ = 0;
    unsigned marks_known_ = 0;

    // The flags of input[span_stop_, span_stop_ + flagged_span), as far as the bytes are unread.
    std::uint8_t* flags_;
    std::size_t span_stop_;
};

template <typename Lanes>
bool scan_blocks_with(scan_state& scan, std::size_t stop) noexcept {
    std::array<std::uint8_t, flagged_span>
        flags;  // NOLINT(*-member-init): only what is flagged is read
    block_kernel<Lanes> blocks(scan, flags.data());
    const bool complete = blocks.take(stop);
    blocks.store_into(scan);
    return complete;
}

}  // namespace postfix_to_prefix::detail
