// SPDX-License-Identifier: MIT

// The block kernel on AArch64, with NEON, which every AArch64 processor has. Its table lookup,
// vqtbl1q_u8, is the byte shuffle, and like it gives 0 for a control byte with the high bit set.
// NEON has no instruction that gathers the high bits of the lanes into an integer: each lane's
// bit is shifted into its place within its half, and each half added up.

#include "scans/processor.hpp"

#if defined(POSTFIX_TO_PREFIX_AARCH64_SCANS)

#include <arm_neon.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scans/block_kernel.hpp"
#include "scans/block_tables.hpp"
#include "scans/scan_state.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {
namespace {

struct neon_lanes {
    using vector = uint8x16_t;

    static vector load_block(const char* from) noexcept {
        std::uint32_t four = 0;
        std::memcpy(&four, from, sizeof four);
        return vreinterpretq_u8_u32(vsetq_lane_u32(four, vdupq_n_u32(0), 0));
    }

    // The upper half, less its first lane.
    static vector load_carried(const std::uint8_t* from) noexcept {
        static_assert(first_carried_lane == lane_count / 2 + 1);
        return vcombine_u8(vdup_n_u8(0), vset_lane_u8(0, vld1_u8(from), 0));
    }

    static vector load_below(const std::uint8_t* from) noexcept {
        const uint8x16_t eight = vcombine_u8(vld1_u8(from), vdup_n_u8(0));
        const uint8x16_t below_lanes = vreinterpretq_u8_u64(
            vcombine_u64(vcreate_u64(half_of_lanes(0, first_below_lane, loaded_below, 0xFF)),
                         vcreate_u64(half_of_lanes(1, first_below_lane, loaded_below, 0xFF))));
        return vandq_u8(vextq_u8(vdupq_n_u8(0), eight, lane_count - below_shift), below_lanes);
    }

    static unsigned high_bits(vector v) noexcept {
        constexpr std::array<std::int8_t, 16> places = {0, 1, 2, 3, 4, 5, 6, 7,
                                                        0, 1, 2, 3, 4, 5, 6, 7};
        const uint8x16_t bits =
            vshlq_u8(vshrq_n_u8(v, right_operand_done_bit), vld1q_s8(places.data()));
        return static_cast<unsigned>(vaddv_u8(vget_low_u8(bits))) |
               static_cast<unsigned>(vaddv_u8(vget_high_u8(bits))) << 8U;
    }

    static unsigned high_bits(const std::uint8_t* from) noexcept {
        return high_bits(vld1q_u8(from));
    }

    static vector either(vector a, vector b) noexcept { return vorrq_u8(a, b); }

    static vector without_marks(vector v) noexcept {
        constexpr auto unmarked = static_cast<std::uint8_t>(~right_operand_done);
        constexpr unsigned marked_lanes = lane_count - first_below_lane;
        const uint8x16_t keep = vreinterpretq_u8_u64(vcombine_u64(
            vcreate_u64(half_of_lanes(0, first_below_lane, marked_lanes, unmarked, 0xFF)),
            vcreate_u64(half_of_lanes(1, first_below_lane, marked_lanes, unmarked, 0xFF))));
        return vandq_u8(v, keep);
    }

    static vector with_bits(vector v, const vector_bytes& bytes) noexcept {
        return vorrq_u8(v, vld1q_u8(bytes.data()));
    }

    static vector shuffle(vector v, const vector_bytes& control) noexcept {
        return vqtbl1q_u8(v, vld1q_u8(control.data()));
    }

    static void store(char* to, vector v) noexcept {
        vst1q_u8(reinterpret_cast<std::uint8_t*>(to), v);
    }

    // The lanes in memory order make a little-endian word: lane 8 is its lowest byte.
    static std::uint64_t lanes_8_to_15(vector v) noexcept {
        return vgetq_lane_u64(vreinterpretq_u64_u8(v), 1);
    }
};

}  // namespace

bool scan_blocks_neon(scan_state& scan, std::size_t stop) noexcept {
    return scan_blocks_with<neon_lanes>(scan, stop);
}

}  // namespace postfix_to_prefix::detail

#endif
