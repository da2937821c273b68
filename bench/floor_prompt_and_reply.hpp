// SPDX-License-Identifier: MIT
// What the floors (raw_floor.cpp, tight_floor.cpp) share: the texts of the program's prompt and
// reply, its notion of whitespace, and the writing of a line in pieces with writev(2). POSIX only.

#pragma once

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string_view>
#include <vector>

namespace floor_prompt_and_reply {

inline constexpr std::string_view prompt = "Enter the postfix expression: ";
inline constexpr std::string_view label = "Prefix expression: ";
inline constexpr std::string_view line_end = "\n";

inline bool is_space(char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

inline iovec piece(const char* data, std::size_t size) {
    return {const_cast<char*>(data), size};  // NOLINT(*-const-cast): writev only reads it
}

// Writes all of `line` to standard output, with one call unless the system takes it in parts.
inline bool write_all(std::vector<iovec> line) {
    std::size_t next = 0;
    while (next < line.size()) {
        const std::size_t count = std::min<std::size_t>(line.size() - next, IOV_MAX);
        ssize_t written = writev(STDOUT_FILENO, &line[next], static_cast<int>(count));
        if (written < 0) {
            return false;
        }
        // Drop what was written, partly written pieces included.
        while (next < line.size() && static_cast<std::size_t>(written) >= line[next].iov_len) {
            written -= static_cast<ssize_t>(line[next].iov_len);
            ++next;
        }
        if (next < line.size()) {
            line[next].iov_base = static_cast<char*>(line[next].iov_base) + written;
            line[next].iov_len -= static_cast<std::size_t>(written);
        }
    }
    return true;
}

}  // namespace floor_prompt_and_reply
