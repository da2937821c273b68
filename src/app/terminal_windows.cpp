// SPDX-License-Identifier: MIT

// A Windows console hands a line over a piece at a time for as long as the reads ask, so no
// word is refused for its length there. (This has not been measured on Windows itself: Wine's
// console is not Windows'.) Ctrl-Z then Enter ends the input, and the Enter has already ended the
// prompt's line.

#include <cstddef>
#include <optional>

#include "terminal.hpp"

namespace postfix_to_prefix {

std::optional<std::size_t> input_terminal_line_limit() { return std::nullopt; }

bool end_of_input_leaves_the_prompts_line_open() { return false; }

}  // namespace postfix_to_prefix
