// SPDX-License-Identifier: MIT

// The library's one way into the scans: the driver, with the fastest vector kernel and chain scan
// that the processor runs, and each region to one of them or to the byte scan as the region's
// bytes suit.

#include "last_subexpression.hpp"

#include <cstddef>
#include <optional>

#include "scans/scans.hpp"
#include "driver/region_driver.hpp"
#include "scans/region_choice.hpp"

namespace postfix_to_prefix::detail {

// Where the build has no vector kernel (the block scan turned off, the portable build, or a
// processor family without one), the byte scan converts every region: the block kernel in plain
// C++ would be slower than bytes on every shape.
std::optional<std::size_t> convert_last_subexpression(const char* input, std::size_t length,
                                                      char* result_end) {
#if defined(POSTFIX_TO_PREFIX_BLOCK_KERNELS)
    // Chosen once, at the first call, in a thread-safe way.
    static const kernel_scan kernel = fastest_kernel();
    static const kernel_scan chain = fastest_chain_scan();
    if (chain != nullptr) {
        return convert_in_regions(input, length, result_end, kernel, chain, chain_kernel_or_bytes);
    }
#else
    constexpr kernel_scan kernel = nullptr;
#endif
    return convert_in_regions(input, length, result_end, kernel, by_kernel_unless_bytes_suit);
}

}  // namespace postfix_to_prefix::detail
