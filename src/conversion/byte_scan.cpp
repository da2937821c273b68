// SPDX-License-Identifier: MIT

// The byte scan: the reference that every block kernel must match, and the scan of the regions
// where bytes are faster than blocks.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "postfix_to_prefix.hpp"
#include "scans.hpp"

namespace postfix_to_prefix::detail {

// The one-byte step of scans.hpp (take_symbol), written out with the top of the stack in a
// register. As take_symbol on a stack whose top is held apart, it compiles to the same inner loop
// with its blocks laid out otherwise, and the benchmarks measure that about 2% slower on every
// shape: this form stays, and the tests hold it to the kernels, which take the shared step.
bool scan_bytes(scan_state& scan, std::size_t stop) noexcept {
    const char* const input = scan.input;
    std::uint8_t* const stack = scan.stack;
    std::size_t unread = scan.unread;
    std::size_t depth = scan.depth;
    char* written_from = scan.written_from;
    unsigned top = stack[depth];
    bool complete = false;
    while (unread > stop) {
        const char symbol = input[--unread];
        if (is_operator(symbol)) {
            stack[depth++] = static_cast<std::uint8_t>(top);
            top = static_cast<std::uint8_t>(symbol);
            continue;
        }
        *--written_from = symbol;
        while ((top & right_operand_done) != 0) {
            *--written_from = static_cast<char>(top & ~unsigned{right_operand_done});
            top = stack[--depth];
        }
        if (depth == 0) {
            complete = true;
            break;
        }
        top |= right_operand_done;
    }
    stack[depth] = static_cast<std::uint8_t>(top);
    scan.unread = unread;
    scan.depth = depth;
    scan.written_from = written_from;
    return complete;
}

std::optional<std::size_t> convert_last_subexpression_by_bytes(const char* input,
                                                               std::size_t length,
                                                               char* result_end) {
    const auto stack = make_stack(length);
    scan_state scan = start_scan(input, length, result_end, stack.get());
    if (scan_bytes(scan, 0)) {
        return scan.unread;
    }
    return std::nullopt;
}

}  // namespace postfix_to_prefix::detail
