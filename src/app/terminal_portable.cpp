// SPDX-License-Identifier: MIT

// Standard C++ cannot tell a terminal from a file: a portable build neither refuses a word for
// its length nor ends the prompt's line before a message.

#include <cstddef>
#include <optional>

#include "terminal.hpp"

namespace postfix_to_prefix {

std::optional<std::size_t> input_terminal_line_limit() { return std::nullopt; }

bool end_of_input_leaves_the_prompts_line_open() { return false; }

}  // namespace postfix_to_prefix
