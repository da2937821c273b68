// SPDX-License-Identifier: MIT

#include "terminal.hpp"

#include <termios.h>
#include <unistd.h>

namespace postfix_to_prefix {

// Asks the system about a descriptor's terminal, keeping no state.
bool is_terminal(int fd) { return isatty(fd) == 1; }

// On a file or pipe tcgetattr fails, giving false before the flags are tested.
bool is_line_editing_terminal(int fd) {
    termios settings{};
    return tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) != 0;
}

}  // namespace postfix_to_prefix
