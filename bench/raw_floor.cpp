// The raw floor of the program's job: the same dialogue with no streams at all. It reads
// standard input with large read(2) calls straight into one buffer until the first word has
// ended, then writes the label, the word and a line end with a single write(2). Nothing does
// less and still moves the word from input to output.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr std::string_view prompt = "Enter the postfix expression: ";
constexpr std::string_view label = "Prefix expression: ";

bool is_space(char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

bool write_all(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(STDOUT_FILENO, data, size);
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Room for the label, the input, the line end and one byte more, so that a file is read whole
// and its end seen without growing the buffer. A pipe's buffer starts small and doubles.
std::size_t first_capacity() {
    struct stat input {};
    if (fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) && input.st_size > 0) {
        return label.size() + static_cast<std::size_t>(input.st_size) + 2;
    }
    return std::size_t{1} << 16;
}

}  // namespace

int main() {
    if (!write_all(prompt.data(), prompt.size())) {
        return 1;
    }
    // The label goes in front of the input, so that one write sends the whole line.
    std::size_t capacity = first_capacity();
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);  // NOLINT(*-avoid-c-arrays)
    std::memcpy(buffer.get(), label.data(), label.size());
    std::size_t filled = label.size();
    std::size_t word_begin = 0;  // 0 until the word's first byte has been read
    std::size_t word_end = 0;    // 0 until the word has ended
    while (word_end == 0) {
        if (filled + 1 >= capacity) {  // keeps a byte for the line end
            auto larger =
                std::make_unique_for_overwrite<char[]>(2 * capacity);  // NOLINT(*-avoid-c-arrays)
            std::memcpy(larger.get(), buffer.get(), filled);
            buffer = std::move(larger);
            capacity *= 2;
        }
        char* const start = buffer.get() + filled;
        const ssize_t got = read(STDIN_FILENO, start, capacity - filled - 1);
        if (got < 0) {
            return 1;
        }
        char* const end = start + got;
        filled += static_cast<std::size_t>(got);
        char* scan_from = start;
        if (word_begin == 0) {
            scan_from = std::find_if_not(start, end, is_space);
            if (scan_from != end) {
                word_begin = static_cast<std::size_t>(scan_from - buffer.get());
            }
        }
        if (word_begin != 0) {
            char* const space = std::find_if(scan_from, end, is_space);
            if (space != end || got == 0) {
                word_end = static_cast<std::size_t>(space - buffer.get());
            }
        }
        if (got == 0 && word_begin == 0) {
            return 1;  // no word
        }
    }
    // Leading whitespace, if any, is closed up so that the word follows the label.
    if (word_begin != label.size()) {
        std::memmove(buffer.get() + label.size(), buffer.get() + word_begin, word_end - word_begin);
    }
    const std::size_t line_end = label.size() + (word_end - word_begin);
    buffer[line_end] = '\n';
    return write_all(buffer.get(), line_end + 1) ? 0 : 1;
}
