// SPDX-License-Identifier: MIT
// The raw floor of the program's job: the same prompt and reply with no streams at all. It reads
// standard input with large read(2) calls straight into memory until the first word has ended,
// then writes the label, the word and a line end with a single writev(2). No byte is copied in
// memory, and the input is held once; but its memory takes a fault for each 4 KiB page and its
// word is found a byte at a time, so the tight floor (tight_floor.cpp) does less, and is the
// yardstick. A file is read into one buffer of its own size; a pipe into buffers of 1 MiB.

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "floor_prompt_and_reply.hpp"

namespace {

using floor_prompt_and_reply::is_space;
using floor_prompt_and_reply::label;
using floor_prompt_and_reply::line_end;
using floor_prompt_and_reply::piece;
using floor_prompt_and_reply::prompt;
using floor_prompt_and_reply::write_all;

// One more byte than a file holds, so that its end is seen without a second buffer.
std::size_t buffer_size() {
    struct stat input {};
    if (fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) && input.st_size > 0) {
        return static_cast<std::size_t>(input.st_size) + 1;
    }
    return std::size_t{1} << 20;
}

// Reads standard input into `buffers` until the first word has ended, and appends the pieces of
// the word to `line`; false when the input has no word or cannot be read.
bool read_word(std::vector<std::unique_ptr<char[]>>& buffers,  // NOLINT(*-avoid-c-arrays)
               std::vector<iovec>& line) {
    const std::size_t size = buffer_size();
    bool in_word = false;
    while (true) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
        buffers.push_back(
            std::make_unique_for_overwrite<char[]>(size));  // NOLINT(*-avoid-c-arrays)
#else
        // NOLINTNEXTLINE(*-avoid-c-arrays, modernize-make-unique): make_unique would zero it
        buffers.emplace_back(new char[size]);
#endif
        char* const buffer = buffers.back().get();
        for (std::size_t filled = 0; filled < size;) {
            const ssize_t got = read(STDIN_FILENO, buffer + filled, size - filled);
            if (got <= 0) {
                return got == 0 && in_word;
            }
            char* const end = buffer + filled + got;
            char* word = buffer + filled;
            if (!in_word) {
                word = std::find_if_not(word, end, is_space);
                in_word = word != end;
            }
            char* const word_end = std::find_if(word, end, is_space);
            if (word != word_end) {
                line.push_back(piece(word, static_cast<std::size_t>(word_end - word)));
            }
            if (in_word && word_end != end) {
                return true;
            }
            filled += static_cast<std::size_t>(got);
        }
    }
}

}  // namespace

int main() {
    std::vector<std::unique_ptr<char[]>> buffers;  // NOLINT(*-avoid-c-arrays)
    std::vector<iovec> line{piece(label.data(), label.size())};
    if (!write_all({piece(prompt.data(), prompt.size())}) || !read_word(buffers, line)) {
        return 1;
    }
    line.push_back(piece(line_end.data(), line_end.size()));
    return write_all(line) ? 0 : 1;
}
