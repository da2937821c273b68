// SPDX-License-Identifier: MIT

// Where the program asks nothing of the terminal: it neither refuses a word for its length nor
// ends the prompt's line before a message.
// - The portable build: standard C++ cannot tell a terminal from a file.
// - Windows: a console hands a line over a piece at a time for as long as the reads ask, so it
//   cuts no line (this has not been measured on Windows itself: Wine's console is not Windows').
//   Its input ends with Ctrl-Z then Enter, and the Enter has already ended the prompt's line.

#include <cstddef>
#include <optional>

#include "terminal.hpp"

namespace postfix_to_prefix {

std::optional<std::size_t> input_terminal_line_limit() { return std::nullopt; }

bool end_of_input_leaves_the_prompts_line_open() { return false; }

}  // namespace postfix_to_prefix
