// SPDX-License-Identifier: MIT

// The block kernel on x86-64, with SSE2 (which every x86-64 processor has) and the byte shuffle
// of SSSE3, which the processor is tested for before this kernel is chosen. Built with the
// compiler's default flags: the one SSSE3 instruction is written out where the compiler is not
// told that it may use SSSE3 everywhere, so that nothing else in the library needs it. (The chain
// scans, which came later, get -mssse3 for their file alone instead; for this kernel the two ways
// measured the same, in 1.3.0.)

#include "scans/processor.hpp"

#if defined(POSTFIX_TO_PREFIX_X86_64_SCANS)

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scans/block_kernel.hpp"
#include "scans/block_tables.hpp"
#include "scans/scan_state.hpp"
#include "scans/scans.hpp"

// Where the compiler may use SSSE3 everywhere (-mssse3, -march=...), or does not ask (MSVC), the
// byte shuffle is the intrinsic; elsewhere it is written out.
#if defined(__SSSE3__) || (defined(_MSC_VER) && !defined(__clang__))
#define POSTFIX_TO_PREFIX_SHUFFLE_INTRINSIC 1
#include <tmmintrin.h>
#endif

namespace postfix_to_prefix::detail {
namespace {

struct ssse3_lanes {
    using vector = __m128i;

    static vector load_block(const char* from) noexcept {
        std::uint32_t four = 0;
        std::memcpy(&four, from, sizeof four);
        return _mm_cvtsi32_si128(static_cast<int>(four));
    }

    // The upper half, less its first lane.
    static vector load_carried(const std::uint8_t* from) noexcept {
        constexpr std::uint64_t carried_lanes = half_of_lanes(1, first_carried_lane, carried, 0xFF);
        std::uint64_t eight = 0;
        std::memcpy(&eight, from, sizeof eight);
        return _mm_set_epi64x(static_cast<long long>(eight & carried_lanes), 0);
    }

    static vector load_below(const std::uint8_t* from) noexcept {
        const __m128i below_lanes = _mm_set_epi64x(
            static_cast<long long>(half_of_lanes(1, first_below_lane, loaded_below, 0xFF)),
            static_cast<long long>(half_of_lanes(0, first_below_lane, loaded_below, 0xFF)));
        return _mm_and_si128(
            _mm_slli_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)), below_shift),
            below_lanes);
    }

    static unsigned high_bits(const std::uint8_t* from) noexcept {
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))));
    }

    static unsigned high_bits(vector v) noexcept {
        return static_cast<unsigned>(_mm_movemask_epi8(v));
    }

    static vector either(vector a, vector b) noexcept { return _mm_or_si128(a, b); }

    static vector without_marks(vector v) noexcept {
        constexpr auto unmarked = static_cast<std::uint8_t>(~right_operand_done);
        constexpr unsigned marked_lanes = lane_count - first_below_lane;
        return _mm_and_si128(
            v, _mm_set_epi64x(static_cast<long long>(
                                  half_of_lanes(1, first_below_lane, marked_lanes, unmarked, 0xFF)),
                              static_cast<long long>(half_of_lanes(0, first_below_lane,
                                                                   marked_lanes, unmarked, 0xFF))));
    }

    static vector with_bits(vector v, const vector_bytes& bytes) noexcept {
        return _mm_or_si128(v, _mm_load_si128(reinterpret_cast<const __m128i*>(bytes.data())));
    }

    static vector shuffle(vector v, const vector_bytes& control) noexcept {
        const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(control.data()));
#if defined(POSTFIX_TO_PREFIX_SHUFFLE_INTRINSIC)
        return _mm_shuffle_epi8(v, lanes);
#else
        __asm__("pshufb %1, %0" : "+x"(v) : "xm"(lanes));
        return v;
#endif
    }

    static void store(char* to, vector v) noexcept {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
    }

    static std::uint64_t lanes_8_to_15(vector v) noexcept {
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
    }
};

}  // namespace

bool scan_blocks_ssse3(scan_state& scan, std::size_t stop) noexcept {
    return scan_blocks_with<ssse3_lanes>(scan, stop);
}

}  // namespace postfix_to_prefix::detail

#endif
