// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>

namespace postfix_to_prefix {

// A terminal in canonical mode (the line editing of a shell's prompt) keeps at most this many
// bytes of a line before its line end, and drops what is typed past them: a word that reaches
// that far may have been cut. Linux's limit is one byte short of its 4 KiB line buffer.
constexpr std::size_t terminal_line_limit = 4095;

// Whether the descriptor is a terminal.
bool is_terminal(int fd);

// Whether the descriptor is a terminal that delivers whole edited lines (canonical mode).
bool is_line_editing_terminal(int fd);

}  // namespace postfix_to_prefix
