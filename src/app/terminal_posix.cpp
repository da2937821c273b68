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

// Standard input's terminal settings, or none where it is no terminal.
std::optional<termios> input_terminal_settings() {
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) {
        return std::nullopt;
    }
    return settings;
}

}  // namespace

std::optional<std::size_t> input_terminal_line_limit() {
    const std::optional<termios> settings = input_terminal_settings();
    if (settings && (settings->c_lflag & ICANON) != 0) {
        return line_limit;
    }
    return std::nullopt;
}

output_line output_line_after_reading(std::optional<char> last_byte_read) {
    if (isatty(STDOUT_FILENO) != 1) {
        return output_line::not_followed;
    }
    const std::optional<termios> settings = input_terminal_settings();
    if (!settings || !last_byte_read) {
        return output_line::open_after_the_prompt;
    }
    const tcflag_t modes = settings->c_lflag;
    if (*last_byte_read == '\n') {
        // With echo turned off, a line-editing terminal can still echo line ends alone.
        const bool line_end_echoed =
            (modes & ECHO) != 0 || ((modes & ICANON) != 0 && (modes & ECHONL) != 0);
        return line_end_echoed ? output_line::at_a_line_start : output_line::open_after_the_prompt;
    }
    return (modes & ECHO) != 0 ? output_line::open_after_the_echo
                               : output_line::open_after_the_prompt;
}

}  // namespace postfix_to_prefix
