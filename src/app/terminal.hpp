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

// Where the cursor of standard output stands once the input has been read, as far as the
// program can tell.
enum class output_line {
    // Standard output is not a terminal, or the program cannot tell: its bytes are the same
    // whatever the input was.
    not_followed,
    // After the prompt: nothing read was echoed after it (input from a file or a pipe, no echo,
    // or nothing typed before the end of input).
    open_after_the_prompt,
    // After the echo of what was typed, within its line: Ctrl-D sent the line without a line
    // end.
    open_after_the_echo,
    // At the start of a line: the echo of what was typed ended with the line end of Enter.
    at_a_line_start,
};

// Where the cursor stands after the prompt and the echo of what the input gave, when
// `last_byte_read` is the last byte read from standard input (none when it gave none). At a
// terminal, which hands over one line at a time, that byte is the last one echoed: a line end
// after Enter, and any other byte when Ctrl-D sent a line without one.
output_line output_line_after_reading(std::optional<char> last_byte_read);

}  // namespace postfix_to_prefix
