// SPDX-License-Identifier: MIT

// The chain scan on x86-64 with AVX2, a chain block of 64 bytes: compiled with AVX2 for this file
// alone (the processor is tested for it, by CPUID and XGETBV, before this scan is chosen), so that
// nothing else in the library needs it. AVX2's byte shuffles and packs work in each 16-byte half of
// a vector on its own; a permutation of the 8-byte quarters puts the halves' bytes in order.

#include "scans/processor.hpp"

#if defined(POSTFIX_TO_PREFIX_X86_64_SCANS)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "scans/chain_loop.hpp"
#include "scans/scan_state.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {
namespace {

struct avx2_chain_lanes {
    static constexpr std::size_t width = 64;

    static __m256i load(const void* from) noexcept {
        return _mm256_loadu_si256(static_cast<const __m256i*>(from));
    }

    static void store(void* to, __m256i v) noexcept {
        _mm256_storeu_si256(static_cast<__m256i*>(to), v);
    }

    static __m256i operator_lanes(__m256i v) noexcept {
        const __m256i plus_or_times = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('+')),
                                                      _mm256_cmpeq_epi8(v, _mm256_set1_epi8('*')));
        const __m256i minus_or_over = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('-')),
                                                      _mm256_cmpeq_epi8(v, _mm256_set1_epi8('/')));
        return _mm256_or_si256(_mm256_or_si256(plus_or_times, minus_or_over),
                               _mm256_cmpeq_epi8(v, _mm256_set1_epi8('^')));
    }

    static std::uint64_t operators(const char* block) noexcept {
        const auto low =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(operator_lanes(load(block))));
        const auto high =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(operator_lanes(load(block + 32))));
        return low | (std::uint64_t{high} << 32U);
    }

    // The quarters of a pack of two vectors (first half of a, of b, second half of a, of b) in
    // order.
    static __m256i packed_in_order(__m256i v) noexcept {
        return _mm256_permute4x64_epi64(v, 0xD8);  // quarters 0, 2, 1, 3
    }

    static __m256i reversed(__m256i v) noexcept {
        const __m256i in_each_half = _mm256_shuffle_epi8(
            v, _mm256_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4,
                               5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        return _mm256_permute4x64_epi64(in_each_half, 0x4E);  // quarters 2, 3, 0, 1
    }

    static void take_alternating(const char* block, char* operands_to,
                                 std::uint8_t* pushed_to) noexcept {
        const __m256i low = load(block);
        const __m256i high = load(block + 32);
        const __m256i even_bytes = _mm256_set1_epi16(0xFF);
        const __m256i operands = packed_in_order(_mm256_packus_epi16(
            _mm256_and_si256(low, even_bytes), _mm256_and_si256(high, even_bytes)));
        const __m256i operators_in_order = packed_in_order(
            _mm256_packus_epi16(_mm256_srli_epi16(low, 8), _mm256_srli_epi16(high, 8)));
        store(operands_to, operands);
        store(pushed_to, _mm256_or_si256(reversed(operators_in_order),
                                         _mm256_set1_epi8(static_cast<char>(right_operand_done))));
    }

    static void push_operators(const char* block, std::uint8_t* pushed_to) noexcept {
        const __m256i low = load(block);
        const __m256i high = load(block + 32);
        store(pushed_to, reversed(high));
        store(pushed_to + 32, reversed(low));
    }

    // 64 bytes of the result from 32 popped operators and 32 operands, in turn.
    static void interleave(__m256i popped, __m256i operands, char* to) noexcept {
        const __m256i first = _mm256_unpacklo_epi8(popped, operands);
        const __m256i second = _mm256_unpackhi_epi8(popped, operands);
        store(to, _mm256_permute2x128_si256(first, second, 0x20));
        store(to + 32, _mm256_permute2x128_si256(first, second, 0x31));
    }

    static void write_completing(const char* block, const std::uint8_t* popped, char* to) noexcept {
        const __m256i unmarked = _mm256_set1_epi8(static_cast<char>(~right_operand_done));
        const __m256i operands_low = load(block);
        const __m256i operands_high = load(block + 32);
        const __m256i popped_low = _mm256_and_si256(load(popped), unmarked);
        const __m256i popped_high = _mm256_and_si256(load(popped + 32), unmarked);
        interleave(popped_low, operands_low, to);
        interleave(popped_high, operands_high, to + 64);
    }

    static bool any_marked(const std::uint8_t* operators) noexcept {
        return _mm256_movemask_epi8(_mm256_or_si256(load(operators), load(operators + 32))) != 0;
    }
};

}  // namespace

bool scan_chains_avx2(scan_state& scan, std::size_t stop) noexcept {
    return scan_chains_with<avx2_chain_lanes>(scan, stop);
}

}  // namespace postfix_to_prefix::detail

#endif
