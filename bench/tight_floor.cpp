// SPDX-License-Identifier: MIT
// The tight floor of the program's job: the least that still reads the whole input, finds its first
// word and writes the prompt and the reply. It reads all of standard input into one buffer that
// starts on a 2 MiB boundary, advised for huge pages where the system has them and untouched before
// the read, so that the read itself takes the pages (one fault for each 2 MiB rather than each
// 4 KiB); it widens a pipe on standard input to 1 MiB where Linux allows it, as the program does.
// It finds the word with a test of 64 bytes at a time that compilers turn into vector instructions,
// and writes the label, the word and a line end with one writev(2), after the prompt, as the
// program does. A file is read into a buffer of its own size; a pipe into one of 64 MiB, moved into
// one twice as large each time it fills.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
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

constexpr std::size_t two_mib = std::size_t{2} << 20U;

struct free_memory {
    void operator()(char* memory) const noexcept { std::free(memory); }
};
using buffer = std::unique_ptr<char, free_memory>;

// A buffer of at least `size` bytes on a 2 MiB boundary, none of them touched.
buffer huge_buffer(std::size_t size) {
    const std::size_t rounded = (size + two_mib - 1) / two_mib * two_mib;
    buffer memory(static_cast<char*>(std::aligned_alloc(two_mib, rounded)));
#if defined(MADV_HUGEPAGE)
    if (memory) {
        madvise(memory.get(), rounded, MADV_HUGEPAGE);  // only a hint: a refusal is no error
    }
#endif
    return memory;
}

// The buffer that a whole file fits in, with one byte more so that its end is seen by the first
// read past it; 64 MiB for anything else.
std::size_t first_capacity() {
    struct stat input {};
    if (fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) && input.st_size > 0) {
        return static_cast<std::size_t>(input.st_size) + 1;
    }
#if defined(F_SETPIPE_SZ)
    if (S_ISFIFO(input.st_mode)) {
        fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);  // NOLINT(*-vararg): where refused, as it is
    }
#endif
    return std::size_t{64} << 20U;
}

// Reads all of standard input into `data`, `size` bytes of it; false when it cannot be read.
bool read_all(buffer& data, std::size_t& size) {
    std::size_t capacity = first_capacity();
    data = huge_buffer(capacity);
    size = 0;
    while (data) {
        if (size == capacity) {
            buffer larger = huge_buffer(2 * capacity);
            if (!larger) {
                return false;
            }
            std::memcpy(larger.get(), data.get(), size);
            data = std::move(larger);
            capacity *= 2;
        }
        const ssize_t got = read(STDIN_FILENO, data.get() + size, capacity - size);
        if (got == 0) {
            return true;
        }
        if (got < 0 && errno != EINTR) {
            return false;
        }
        size += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    return false;
}

// The first byte of [from, end) that is white space, or `end`: 64 bytes tested at a time with no
// branch per byte, which compilers turn into vector instructions, then byte by byte in the 64
// that hold it.
const char* first_space(const char* from, const char* end) {
    constexpr std::size_t batch = 64;
    while (static_cast<std::size_t>(end - from) >= batch) {
        unsigned spaces = 0;
        for (std::size_t i = 0; i < batch; ++i) {
            const auto byte = static_cast<unsigned char>(from[i]);
            spaces |= static_cast<unsigned>(byte == ' ') |
                      static_cast<unsigned>(static_cast<unsigned char>(byte - '\t') <= '\r' - '\t');
        }
        if (spaces != 0) {
            break;
        }
        from += batch;
    }
    return std::find_if(from, end, is_space);
}

}  // namespace

int main() {
    buffer data;
    std::size_t size = 0;
    if (!write_all({piece(prompt.data(), prompt.size())}) || !read_all(data, size)) {
        return 1;
    }
    const char* const end = data.get() + size;
    const char* const word = std::find_if_not(static_cast<const char*>(data.get()), end, is_space);
    const char* const word_end = first_space(word, end);
    if (word == word_end) {
        return 1;
    }
    return write_all({piece(label.data(), label.size()),
                      piece(word, static_cast<std::size_t>(word_end - word)),
                      piece(line_end.data(), line_end.size())})
               ? 0
               : 1;
}
