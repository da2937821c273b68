// SPDX-License-Identifier: MIT

// The chain scan on AArch64 with NEON, which every AArch64 processor has: a chain block of 32
// bytes, in two vectors. NEON's unzips and zips take a vector's even or odd bytes and interleave
// two vectors; it has no instruction that gathers the lanes' high bits into an integer, so each
// lane's bit is weighted by its place within its half, and each half added up.

#include "scans/processor.hpp"

#if defined(POSTFIX_TO_PREFIX_AARCH64_SCANS)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "scans/chain_loop.hpp"
#include "scans/scan_state.hpp"
#include "scans/scans.hpp"

namespace postfix_to_prefix::detail {
namespace {

struct neon_chain_lanes {
    static constexpr std::size_t width = 32;

    static uint8x16_t load(const void* from) noexcept {
        return vld1q_u8(static_cast<const std::uint8_t*>(from));
    }

    static void store(void* to, uint8x16_t v) noexcept {
        vst1q_u8(static_cast<std::uint8_t*>(to), v);
    }

    static uint8x16_t operator_lanes(uint8x16_t v) noexcept {
        const uint8x16_t plus_or_times =
            vorrq_u8(vceqq_u8(v, vdupq_n_u8('+')), vceqq_u8(v, vdupq_n_u8('*')));
        const uint8x16_t minus_or_over =
            vorrq_u8(vceqq_u8(v, vdupq_n_u8('-')), vceqq_u8(v, vdupq_n_u8('/')));
        return vorrq_u8(vorrq_u8(plus_or_times, minus_or_over), vceqq_u8(v, vdupq_n_u8('^')));
    }

    // Bit i for lane i, of lanes that are all ones or all zeros.
    static std::uint64_t lanes_as_bits(uint8x16_t lanes) noexcept {
        constexpr std::uint64_t places = 0x8040201008040201;
        const uint8x16_t bits = vandq_u8(lanes, vreinterpretq_u8_u64(vdupq_n_u64(places)));
        return std::uint64_t{vaddv_u8(vget_low_u8(bits))} |
               (std::uint64_t{vaddv_u8(vget_high_u8(bits))} << 8U);
    }

    static std::uint64_t operators(const char* block) noexcept {
        return lanes_as_bits(operator_lanes(load(block))) |
               (lanes_as_bits(operator_lanes(load(block + 16))) << 16U);
    }

    static uint8x16_t reversed(uint8x16_t v) noexcept {
        const uint8x16_t halves_reversed = vrev64q_u8(v);
        return vextq_u8(halves_reversed, halves_reversed, 8);
    }

    static void take_alternating(const char* block, char* operands_to,
                                 std::uint8_t* pushed_to) noexcept {
        const uint8x16_t low = load(block);
        const uint8x16_t high = load(block + 16);
        store(operands_to, vuzp1q_u8(low, high));
        store(pushed_to, vorrq_u8(reversed(vuzp2q_u8(low, high)), vdupq_n_u8(right_operand_done)));
    }

    static void push_operators(const char* block, std::uint8_t* pushed_to) noexcept {
        const uint8x16_t low = load(block);
        const uint8x16_t high = load(block + 16);
        store(pushed_to, reversed(high));
        store(pushed_to + 16, reversed(low));
    }

    static void write_completing(const char* block, const std::uint8_t* popped, char* to) noexcept {
        const uint8x16_t unmarked = vdupq_n_u8(static_cast<std::uint8_t>(~right_operand_done));
        const uint8x16_t operands_low = load(block);
        const uint8x16_t operands_high = load(block + 16);
        const uint8x16_t popped_low = vandq_u8(load(popped), unmarked);
        const uint8x16_t popped_high = vandq_u8(load(popped + 16), unmarked);
        store(to, vzip1q_u8(popped_low, operands_low));
        store(to + 16, vzip2q_u8(popped_low, operands_low));
        store(to + 32, vzip1q_u8(popped_high, operands_high));
        store(to + 48, vzip2q_u8(popped_high, operands_high));
    }

    static bool any_marked(const std::uint8_t* operators) noexcept {
        return vmaxvq_u8(vorrq_u8(load(operators), load(operators + 16))) >= right_operand_done;
    }
};

}  // namespace

bool scan_chains_neon(scan_state& scan, std::size_t stop) noexcept {
    return scan_chains_with<neon_chain_lanes>(scan, stop);
}

}  // namespace postfix_to_prefix::detail

#endif
