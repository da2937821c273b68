// SPDX-License-Identifier: MIT

#include <termios.h>
#include <unistd.h>

#include <climits>  // MAX_CANON
#include <cstddef>
#include <optional>

#include "terminal.hpp"

namespace postfix_to_prefix {
namespace {

// Linux keeps one byte short of its 4 KiB line buffer (its MAX_CANON of 255 is not what it does);
// macOS and the BSDs keep MAX_CANON bytes.
#if defined(__linux__)
constexpr std::size_t line_limit = 4095;
#elif defined(MAX_CANON)
constexpr std::size_t line_limit = MAX_CANON;
#else
constexpr std::size_t line_limit = _POSIX_MAX_CANON;
#endif

bool is_terminal(int fd) { return isatty(fd) == 1; }

}  // namespace

std::optional<std::size_t> input_terminal_line_limit() {
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) == 0 && (settings.c_lflag & ICANON) != 0) {
        return line_limit;
    }
    return std::nullopt;
}

bool end_of_input_leaves_the_prompts_line_open() {
    return is_terminal(STDIN_FILENO) && is_terminal(STDOUT_FILENO);
}

}  // namespace postfix_to_prefix
