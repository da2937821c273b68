// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>

#include "scans/scan_state.hpp"

namespace postfix_to_prefix::detail {

// The byte scan over input[stop, unread): a byte at a time, and a chain's long runs of operators
// or of operands 64 bytes at a time. True once the last sub-expression is complete.
bool scan_bytes(scan_state& scan, std::size_t stop) noexcept;

}  // namespace postfix_to_prefix::detail
