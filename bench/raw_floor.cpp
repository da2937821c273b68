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

}  // namespace

int main() {
    if (write(STDOUT_FILENO, prompt.data(), prompt.size()) != static_cast<ssize_t>(prompt.size())) {
        return 1;
    }
    const std::size_t size = block_size();
    std::vector<std::unique_ptr<char[]>> blocks;  // NOLINT(*-avoid-c-arrays)
    std::vector<iovec> line{piece(label.data(), label.size())};
    bool in_word = false;
    bool word_ended = false;
    while (!word_ended) {
        blocks.push_back(std::make_unique_for_overwrite<char[]>(size));  // NOLINT(*-avoid-c-arrays)
        char* const block = blocks.back().get();
        std::size_t filled = 0;
        while (filled < size && !word_ended) {
            const ssize_t got = read(STDIN_FILENO, block + filled, size - filled);
            if (got < 0) {
                return 1;
            }
            if (got == 0) {
                if (!in_word) {
                    return 1;  // no word
                }
                word_ended = true;
                break;
            }
            char* const start = block + filled;
            char* const end = start + got;
            char* word = start;
            if (!in_word) {
                word = std::find_if_not(start, end, is_space);
                in_word = word != end;
            }
            char* const word_end = in_word ? std::find_if(word, end, is_space) : end;
            word_ended = word_end != end;
            if (word != word_end) {
                line.push_back(piece(word, static_cast<std::size_t>(word_end - word)));
            }
            filled += static_cast<std::size_t>(got);
        }
    }
    line.push_back(piece(line_end.data(), line_end.size()));
    // One call for the whole line; it would be repeated only for a very long word.
    std::size_t next = 0;
    while (next < line.size()) {
        const std::size_t count = std::min<std::size_t>(line.size() - next, IOV_MAX);
        ssize_t written = writev(STDOUT_FILENO, &line[next], static_cast<int>(count));
        if (written < 0) {
            return 1;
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
    return 0;
}
