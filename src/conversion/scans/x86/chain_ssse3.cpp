// SPDX-License-Identifier: MIT

// The chain scan on x86-64 with SSSE3, a chain block of 32 bytes: compiled with SSSE3 for this file
// alone (the processor is tested for it before this scan is chosen), so that nothing else in the
// library needs it.

#include "scans/processor.hpp"

#if defined(POSTFIX_TO_PREFIX_X86_64_SCANS)

#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "scans/chain_loop.hpp"
#include "scans/scan_state.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {
namespace {

// Gives the shared chain loop, scan_chains_with, its SSSE3 steps on 32 input bytes, each step done
// as two 16-byte vectors. One step finds the operators in a block as a bit mask. Others move
// operators from the input to the stack in reversed order, since the scan runs from the back, or
// merge popped operators with a block's operands into prefix output. Stack bytes carry the
// right_operand_done mark in their top bit, which is set, cleared and tested here for whole
// vectors.
struct ssse3_chain_lanes {
    static constexpr std::size_t width = 32;

    static __m128i load(const void* from) noexcept {
        return _mm_loadu_si128(static_cast<const __m128i*>(from));
    }

    static void store(void* to, __m128i v) noexcept {
        _mm_storeu_si128(static_cast<__m128i*>(to), v);
    }

    static __m128i operator_lanes(__m128i v) noexcept {
        const __m128i plus_or_times = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')),
                                                   _mm_cmpeq_epi8(v, _mm_set1_epi8('*')));
        const __m128i minus_or_over = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')),
                                                   _mm_cmpeq_epi8(v, _mm_set1_epi8('/')));
        return _mm_or_si128(_mm_or_si128(plus_or_times, minus_or_over),
                            _mm_cmpeq_epi8(v, _mm_set1_epi8('^')));
    }

    // Bit i stands for block[i]: an operator at block[17] is bit 1 of the high half, so bit 17 of
    // the result. Bits 32 to 63 stay zero.
    static std::uint64_t operators(const char* block) noexcept {
        const auto low = static_cast<unsigned>(_mm_movemask_epi8(operator_lanes(load(block))));
        const auto high =
            static_cast<unsigned>(_mm_movemask_epi8(operator_lanes(load(block + 16))));
        return low | (std::uint64_t{high} << 16U);
    }

    static __m128i reversed(__m128i v) noexcept {
        // _mm_set_epi8 names the highest lane first, so lane 0 takes byte 15 and lane 15 takes
        // byte 0.
        return _mm_shuffle_epi8(v,
                                _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    }

    static void take_alternating(const char* block, char* operands_to,
                                 std::uint8_t* pushed_to) noexcept {
        const __m128i low = load(block);
        const __m128i high = load(block + 16);
        // Each 16-bit lane holds an even byte low and the odd byte after it high. The mask keeps
        // the operand, the shift by 8 the operator, and both fit 0 to 255, so the pack never
        // saturates.
        const __m128i even_bytes = _mm_set1_epi16(0xFF);
        const __m128i operands =
            _mm_packus_epi16(_mm_and_si128(low, even_bytes), _mm_and_si128(high, even_bytes));
        const __m128i operators_in_order =
            _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
        store(operands_to, operands);
        // For a block ending in a+b*, the * is stored first and the + after it, both marked.
        store(pushed_to, _mm_or_si128(reversed(operators_in_order),
                                      _mm_set1_epi8(static_cast<char>(right_operand_done))));
    }

    static void push_operators(const char* block, std::uint8_t* pushed_to) noexcept {
        const __m128i low = load(block);
        const __m128i high = load(block + 16);
        // The block's last byte goes to pushed_to[0], the deepest of the new entries.
        store(pushed_to, reversed(high));
        store(pushed_to + 16, reversed(low));
    }

    static void write_completing(const char* block, const std::uint8_t* popped, char* to) noexcept {
        const __m128i unmarked = _mm_set1_epi8(static_cast<char>(~right_operand_done));
        const __m128i operands_low = load(block);
        const __m128i operands_high = load(block + 16);
        const __m128i popped_low = _mm_and_si128(load(popped), unmarked);
        const __m128i popped_high = _mm_and_si128(load(popped + 16), unmarked);
        // Each operator goes in front of its operand: popped +* with operands ab gives +a*b. The
        // 32 operands make 64 bytes of output.
        store(to, _mm_unpacklo_epi8(popped_low, operands_low));
        store(to + 16, _mm_unpackhi_epi8(popped_low, operands_low));
        store(to + 32, _mm_unpacklo_epi8(popped_high, operands_high));
        store(to + 48, _mm_unpackhi_epi8(popped_high, operands_high));
    }

    static bool any_marked(const std::uint8_t* operators) noexcept {
        // The movemask reads top bits alone, so the operators' own characters don't matter.
        return _mm_movemask_epi8(_mm_or_si128(load(operators), load(operators + 16))) != 0;
    }
};

}  // namespace

bool scan_chains_ssse3(scan_state& scan, std::size_t stop) noexcept {
    return scan_chains_with<ssse3_chain_lanes>(scan, stop);
}

}  // namespace postfix_to_prefix::detail

#endif
