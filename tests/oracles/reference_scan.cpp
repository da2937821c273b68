// SPDX-License-Identifier: MIT

#include <cstddef>
#include <optional>

#include "oracles.hpp"
#include "postfix_to_prefix.hpp"
#include "scans/scan_state.hpp"

namespace postfix_to_prefix::detail {

std::optional<std::size_t> reference_scan(const char* input, std::size_t length, char* result_end) {
    const auto stack = make_stack(length);
    std::size_t depth = 0;
    stack_in_memory in_memory(stack.get(), depth);
    char* written_from = result_end;
    const auto write = [&written_from](char symbol) { *--written_from = symbol; };
    for (std::size_t unread = length; unread > 0;) {
        // Copied out before the step writes: when result_end is input + length, the output
        // overwrites input bytes already read.
        const char symbol = input[--unread];
        if (take_symbol(is_operator(symbol), symbol, in_memory, write)) {
            // In "ab+c" the c is complete by itself, so this returns 3 and "ab+" stays unread.
            return unread;
        }
    }
    // Also reached at once when length is 0.
    return std::nullopt;
}

}  // namespace postfix_to_prefix::detail
