// SPDX-License-Identifier: MIT

#pragma once

// The AVX-512 operations of the 64-byte kernel (kernel_avx512.cpp), from one of two places. Where
// its translation unit is compiled for AVX-512 F, BW, VL, VBMI and VBMI2 (their feature macros
// defined), they are the processor's own, from <immintrin.h>. Elsewhere, for the tests' portable
// copy of the kernel, they are SIMDe's portable implementations under the same names, and this
// file's own scalar ones of the few that SIMDe 0.7.4 lacks. Each of those is written after an
// #undef of its name: Clang always, and GCC at -O0, define some intrinsics as macros, and a guard
// by #ifndef would skip a replacement silently.
//
// Included by kernel_avx512.cpp alone. What this file defines lies in the namespace that names the
// copy (POSTFIX_TO_PREFIX_AVX512_COPY), so that the two copies, linked into one test executable,
// never share a definition.

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__) && \
    defined(__AVX512VBMI__) && defined(__AVX512VBMI2__)
#define POSTFIX_TO_PREFIX_AVX512_NATIVE 1
#endif

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(POSTFIX_TO_PREFIX_AVX512_NATIVE)
#include <immintrin.h>
#else
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>
#endif

#if !defined(POSTFIX_TO_PREFIX_AVX512_COPY)
#error "define POSTFIX_TO_PREFIX_AVX512_COPY, the namespace of this copy of the kernel"
#endif

namespace postfix_to_prefix::detail::POSTFIX_TO_PREFIX_AVX512_COPY {

// Bits of a word picked by a mask, packed low (pext), and low bits spread to a mask's bits (pdep).
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the word, then the mask, as pext has them
inline std::uint64_t extract_bits(std::uint64_t word, std::uint64_t mask) noexcept {
#if defined(__BMI2__)
    return _pext_u64(word, mask);
#else
    std::uint64_t packed = 0;
    for (std::uint64_t bit = 1; mask != 0; mask &= mask - 1, bit <<= 1U) {
        if ((word & mask & -mask) != 0) {
            packed |= bit;
        }
    }
    return packed;
#endif
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the word, then the mask, as pdep has them
inline std::uint64_t deposit_bits(std::uint64_t word, std::uint64_t mask) noexcept {
#if defined(__BMI2__)
    return _pdep_u64(word, mask);
#else
    std::uint64_t spread = 0;
    for (std::uint64_t bit = 1; mask != 0; mask &= mask - 1, bit <<= 1U) {
        if ((word & bit) != 0) {
            spread |= mask & -mask;
        }
    }
    return spread;
#endif
}

#if !defined(POSTFIX_TO_PREFIX_AVX512_NATIVE)

// The lanes of a vector as bytes, and back.
struct vector_lanes {
    std::uint8_t byte[64];  // NOLINT(*-avoid-c-arrays): the vector's own layout
};

inline vector_lanes lanes_of(__m512i v) noexcept {
    vector_lanes lanes{};
    _mm512_storeu_si512(lanes.byte, v);
    return lanes;
}

inline __m512i vector_of(const vector_lanes& lanes) noexcept {
    return _mm512_loadu_si512(lanes.byte);
}

// NOLINTBEGIN(bugprone-reserved-identifier, cert-dcl37-c, cert-dcl51-cpp,
// readability-identifier-naming): the intrinsics' own names
#undef _mm512_mask_compress_epi8
// Without a branch per lane, which the masks' random bits would mispredict half the time: every
// lane is written, to where the next kept one goes, and one byte past the vector takes the last.
inline __m512i _mm512_mask_compress_epi8(__m512i src, std::uint64_t k, __m512i a) noexcept {
    std::uint8_t out[65];  // NOLINT(*-avoid-c-arrays): the vector's bytes and one more
    const vector_lanes in = lanes_of(a);
    _mm512_storeu_si512(out, src);
    std::size_t to = 0;
    for (std::size_t i = 0; i < 64; ++i) {
        out[to] = in.byte[i];
        to += (k >> i) & 1U;
    }
    const vector_lanes kept = lanes_of(src);
    for (std::size_t i = to; i < 64; ++i) {
        out[i] = kept.byte[i];
    }
    return _mm512_loadu_si512(out);
}

#undef _mm512_maskz_compress_epi8
inline __m512i _mm512_maskz_compress_epi8(std::uint64_t k, __m512i a) noexcept {
    return _mm512_mask_compress_epi8(_mm512_setzero_si512(), k, a);
}

#undef _mm512_mask_expand_epi8
// Without a branch per lane, as above: each lane takes the next byte of `a` or keeps its own.
inline __m512i _mm512_mask_expand_epi8(__m512i src, std::uint64_t k, __m512i a) noexcept {
    std::uint8_t in[65] = {};  // NOLINT(*-avoid-c-arrays): the vector's bytes and one more
    _mm512_storeu_si512(in, a);
    vector_lanes out = lanes_of(src);
    std::size_t from = 0;
    for (std::size_t i = 0; i < 64; ++i) {
        const auto taken = static_cast<std::size_t>((k >> i) & 1U);
        out.byte[i] = taken != 0 ? in[from] : out.byte[i];
        from += taken;
    }
    return vector_of(out);
}

#undef _mm512_maskz_expand_epi8
inline __m512i _mm512_maskz_expand_epi8(std::uint64_t k, __m512i a) noexcept {
    return _mm512_mask_expand_epi8(_mm512_setzero_si512(), k, a);
}

// A masked store touches the bytes of its mask alone: SIMDe has none for bytes, and a whole
// store would write outside the kernel's own bytes.
#undef _mm512_mask_storeu_epi8
inline void _mm512_mask_storeu_epi8(void* to, std::uint64_t k, __m512i a) noexcept {
    const vector_lanes in = lanes_of(a);
    auto* const bytes = static_cast<std::uint8_t*>(to);
    for (std::size_t i = 0; i < 64; ++i) {
        if (((k >> i) & 1U) != 0) {
            bytes[i] = in.byte[i];
        }
    }
}
// NOLINTEND(bugprone-reserved-identifier, cert-dcl37-c, cert-dcl51-cpp,
// readability-identifier-naming)

#endif

}  // namespace postfix_to_prefix::detail::POSTFIX_TO_PREFIX_AVX512_COPY
