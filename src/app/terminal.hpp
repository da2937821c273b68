// SPDX-License-Identifier: MIT

#pragma once

// What the program asks of the terminal, answered for each system in its own file:
// terminal_posix.cpp, and terminal_none.cpp where the program asks nothing of it (the portable
// build, and Windows).

#include <cstddef>
#include <optional>

namespace postfix_to_prefix {

// When standard input is a terminal that delivers whole edited lines and keeps at most so many
// bytes of a line before its line end, dropping what is typed past them, that number: a word that
// reaches that far may have been cut. None elsewhere, and where the terminal keeps whole lines.
std::optional<std::size_t> input_terminal_line_limit();

// Whether ending the input at the prompt leaves the cursor after the prompt, so that a message
// must first end the prompt's line: with Ctrl-D at a POSIX terminal that shows the output too.
// (At a Windows console the Enter that follows Ctrl-Z has already ended it.)
bool end_of_input_leaves_the_prompts_line_open();

}  // namespace postfix_to_prefix
