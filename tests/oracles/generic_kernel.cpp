// SPDX-License-Identifier: MIT

// The generic kernel: the block kernel in plain C++, for every processor, the oracle of the
// block kernels' shared code (block_kernel.hpp). The vector is an array of sixteen bytes, and each
// operation a loop over its lanes.
// It assumes nothing of the byte order, and is also the plainest statement of what the plans mean.
// The library never runs it: it does in many instructions what a vector kernel does in one, and is
// slower than the byte scan on every shape.

#include <array>
#include <cstddef>
#include <cstdint>

#include "oracles.hpp"
#include "scans/block_kernel.hpp"
#include "scans/block_tables.hpp"
#include "scans/scan_state.hpp"

namespace postfix_to_prefix::detail {
namespace {

struct generic_lanes {
    using vector = vector_bytes;

    static vector load_block(const char* from) noexcept {
        vector bytes{};
        for (unsigned lane = 0; lane < block; ++lane) {
            bytes[lane] = static_cast<std::uint8_t>(from[lane]);
        }
        return bytes;
    }

    static vector load_carried(const std::uint8_t* from) noexcept {
        vector v{};
        for (std::size_t lane = first_carried_lane; lane < lane_count; ++lane) {
            v[lane] = from[lane - (lane_count - stack_load)];
        }
        return v;
    }

    static vector load_below(const std::uint8_t* from) noexcept {
        vector v{};
        for (std::size_t lane = first_below_lane; lane < first_carried_lane; ++lane) {
            v[lane] = from[lane - below_shift];
        }
        return v;
    }

    static unsigned high_bits(const std::uint8_t* from) noexcept {
        unsigned bits = 0;
        for (std::size_t lane = 0; lane < lane_count; ++lane) {
            bits |= static_cast<unsigned>(from[lane] >> right_operand_done_bit) << lane;
        }
        return bits;
    }

    static unsigned high_bits(const vector& v) noexcept { return high_bits(v.data()); }

    static vector either(const vector& a, const vector& b) noexcept {
        vector v{};
        for (std::size_t lane = 0; lane < lane_count; ++lane) {
            v[lane] = static_cast<std::uint8_t>(a[lane] | b[lane]);
        }
        return v;
    }

    static vector without_marks(vector v) noexcept {
        for (std::size_t lane = first_below_lane; lane < lane_count; ++lane) {
            v[lane] &= static_cast<std::uint8_t>(~right_operand_done);
        }
        return v;
    }

    static vector with_bits(const vector& v, const vector_bytes& bytes) noexcept {
        return either(v, bytes);
    }

    // The lanes, then the control, as every byte shuffle takes them.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    static vector shuffle(const vector& v, const vector_bytes& control) noexcept {
        vector shuffled{};
        for (std::size_t lane = 0; lane < lane_count; ++lane) {
            const std::uint8_t from = control[lane];
            shuffled[lane] = (from & zero_lane) != 0 ? 0 : v[from % lane_count];
        }
        return shuffled;
    }

    static void store(char* to, const vector& v) noexcept {
        for (std::size_t lane = 0; lane < lane_count; ++lane) {
            to[lane] = static_cast<char>(v[lane]);
        }
    }

    static std::uint64_t lanes_8_to_15(const vector& v) noexcept {
        std::uint64_t word = 0;
        for (unsigned i = 0; i < lane_count / 2; ++i) {
            word |= std::uint64_t{v[lane_count / 2 + i]} << (8U * i);
        }
        return word;
    }
};

}  // namespace

bool scan_blocks_generic(scan_state& scan, std::size_t stop) noexcept {
    return scan_blocks_with<generic_lanes>(scan, stop);
}

}  // namespace postfix_to_prefix::detail
