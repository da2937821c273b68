// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <cstddef>
#include <ios>
#include <streambuf>

#include "word_reader.hpp"

namespace postfix_to_prefix {

// A stream buffer that reads a file descriptor, the same on every standard library:
// - it reads ahead at most its 8 KiB buffer, and reads what a request asks past the buffered
//   bytes straight into the caller's memory;
// - in_avail() tells how much can be read without waiting (the rest of a file, what a pipe
//   holds);
// - it seeks back from the current position where the descriptor can (a file), so that what was
//   taken past a word can be given back;
// - a failed read throws std::ios_base::failure with the system's reason, which the stream turns
//   into badbit or rethrows, never into a quiet end of input.
class descriptor_buffer : public std::streambuf {
  public:
    explicit descriptor_buffer(int fd) : fd_(fd) {}

  protected:
    int_type underflow() override;
    std::streamsize showmanyc() override;
    std::streamsize xsgetn(char_type* into, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios::seekdir direction,
                     std::ios::openmode which) override;

  private:
    int fd_;
    // The word reader's piece for a short word, 8 KiB, and no larger: what the buffer has read
    // ahead from a pipe is lost to the next reader just as what the reader took past the word,
    // and a larger buffer would take more past a short word than read_word says it takes.
    std::array<char, short_word_piece> buffer_{};
};

// A stream buffer that writes a file descriptor, the same on every standard library, and that
// waits for room on a descriptor that its owner made non-blocking, where the standard library's
// own fails (see write_all):
// - it holds up to 8 KiB until it is flushed, and writes what does not fit straight from the
//   caller's memory, so that a long result is not copied;
// - a failed write makes the stream bad, with errno saying why, as the standard library's does.
// Flushed on destruction, as the standard library's are; a stream that uses it is flushed first.
class descriptor_output_buffer : public std::streambuf {
  public:
    explicit descriptor_output_buffer(int fd) : fd_(fd) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    descriptor_output_buffer(const descriptor_output_buffer&) = delete;
    descriptor_output_buffer& operator=(const descriptor_output_buffer&) = delete;
    descriptor_output_buffer(descriptor_output_buffer&&) = delete;
    descriptor_output_buffer& operator=(descriptor_output_buffer&&) = delete;
    ~descriptor_output_buffer() override { static_cast<void>(write_buffered()); }

  protected:
    int_type overflow(int_type byte) override;
    std::streamsize xsputn(const char_type* from, std::streamsize count) override;
    int sync() override;

  private:
    // Writes what is held, and empties the buffer; false when the write fails.
    bool write_buffered();

    int fd_;
    static constexpr std::size_t buffer_size = 8192;
    std::array<char, buffer_size> buffer_{};
};

}  // namespace postfix_to_prefix
