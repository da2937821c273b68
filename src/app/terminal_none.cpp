// SPDX-License-Identifier: MIT

// Where the program asks nothing of the terminal: it neither refuses a word for its length nor
// ends a line on the screen before a message or the result.
// - The portable build: standard C++ cannot tell a terminal from a file.
// - Windows: a console hands a line over a piece at a time for as long as the reads ask, so it
//   cuts no line (this has not been tried on Windows itself: Wine's console is not Windows').
//   Its input ends with Ctrl-Z then Enter, and so always with the Enter that ends the line on
//   the screen. Only a message after input from a file or a pipe, with the output at a console,
//   follows the prompt on its line there.

#include <cstddef>
#include <optional>

#include "terminal.hpp"

namespace postfix_to_prefix {

std::optional<std::size_t> input_terminal_line_limit() { return std::nullopt; }

output_line output_line_after_reading(std::optional<char> /*last_byte_read*/) {
    return output_line::not_followed;
}

}  // namespace postfix_to_prefix
