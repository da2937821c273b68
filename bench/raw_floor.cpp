// SPDX-License-Identifier: MIT
// The raw floor of the program's job: the same dialogue with no streams at all. It reads
// standard input with large read(2) calls straight into memory until the first word has ended,
// then writes the label, the word and a line end with a single writev(2). Nothing does less and
// still moves the word from input to output: no byte is copied in memory, and the input is held
// once. A file is read into one block of its own size; a pipe into blocks of 1 MiB.

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view prompt = "Enter the postfix expression: ";
constexpr std::string_view label = "Prefix expression: ";
constexpr std::string_view line_end = "\n";

bool is_space(char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// One more byte than a file holds, so that its end is seen without a second block.
std::size_t block_size() {
    struct stat input {};
    if (fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) && input.st_size > 0) {
        return static_cast<std::size_t>(input.st_size) + 1;
    }
    return std::size_t{1} << 20;
}

iovec piece(const char* data, std::size_t size) {
    return {const_cast<char*>(data), size};  // NOLINT(*-const-cast): writev only reads it
}

// Reads standard input into `blocks` until the first word has ended, and appends the pieces of
// the word to `line`; false when the input has no word or cannot be read.
bool read_word(std::vector<std::unique_ptr<char[]>>& blocks,  // NOLINT(*-avoid-c-arrays)
               std::vector<iovec>& line) {
    const std::size_t size = block_size();
    bool in_word = false;
    while (true) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
        blocks.push_back(std::make_unique_for_overwrite<char[]>(size));  // NOLINT(*-avoid-c-arrays)
#else
        // NOLINTNEXTLINE(*-avoid-c-arrays, modernize-make-unique): make_unique would zero it
        blocks.emplace_back(new char[size]);
#endif
        char* const block = blocks.back().get();
        for (std::size_t filled = 0; filled < size;) {
            const ssize_t got = read(STDIN_FILENO, block + filled, size - filled);
            if (got <= 0) {
                return got == 0 && in_word;
            }
            char* const end = block + filled + got;
            char* word = block + filled;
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

// Writes all of `line`, with one call unless the system takes it in parts.
bool write_all(std::vector<iovec> line) {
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

}  // namespace

int main() {
    std::vector<std::unique_ptr<char[]>> blocks;  // NOLINT(*-avoid-c-arrays)
    std::vector<iovec> line{piece(label.data(), label.size())};
    if (!write_all({piece(prompt.data(), prompt.size())}) || !read_word(blocks, line)) {
        return 1;
    }
    line.push_back(piece(line_end.data(), line_end.size()));
    return write_all(line) ? 0 : 1;
}
