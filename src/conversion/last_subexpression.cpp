// SPDX-License-Identifier: MIT

// The library's one way into the scans: the driver, each region to the scan that the processor's
// and the region's choices give (scan_choice.hpp).

#include "last_subexpression.hpp"

#include <cstddef>
#include <optional>

#include "driver/region_driver.hpp"
#include "scans/scan_choice.hpp"

namespace postfix_to_prefix::detail {

std::optional<std::size_t> convert_last_subexpression(const char* input, std::size_t length,
                                                      char* result_end) {
    // Chosen once, at the first call, in a thread-safe way.
    static const scan_set scans = fastest_scans();
    return convert_in_regions(input, length, result_end, scans, choose_scan);
}

}  // namespace postfix_to_prefix::detail
