// SPDX-License-Identifier: MIT

#include "word_reader.hpp"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <ios>
#include <streambuf>
#include <string>

namespace postfix_to_prefix {
namespace {

using traits = std::char_traits<char>;

// The least taken at a time once a word has begun, and so the most taken past a short word.
constexpr std::size_t least_piece = 8192;

// 1 for the six whitespace bytes of the "C" locale (blank, and tab to carriage return), 0 for
// any other, with no branch.
constexpr unsigned char one_if_whitespace(char byte) noexcept {
    const auto value = static_cast<unsigned char>(byte);
    const auto from_tab = static_cast<unsigned char>(value - '\t');
    return static_cast<unsigned char>(static_cast<unsigned>(value == ' ') |
                                      static_cast<unsigned>(from_tab < 5U));
}

constexpr bool is_whitespace(char byte) noexcept { return one_if_whitespace(byte) != 0; }

// The first whitespace byte in [begin, end), or end. Each block is first tested whole, with no
// branch per byte, which compilers turn into vector instructions; only the block that holds the
// word's end is looked at byte by byte.
const char* find_whitespace(const char* begin, const char* end) noexcept {
    constexpr std::ptrdiff_t block = 64;
    const char* at = begin;
    for (; end - at >= block; at += block) {
        unsigned char any = 0;
        for (std::ptrdiff_t i = 0; i < block; ++i) {
            any |= one_if_whitespace(at[i]);
        }
        if (any != 0) {
            break;
        }
    }
    return std::find_if(at, end, is_whitespace);
}

// Skips whitespace as the sentry of >> does, counting the bytes of the last line it enters.
// Returns false at the end of input.
bool skip_whitespace(std::streambuf& buffer, std::size_t& column) {
    for (int next = buffer.sgetc();; next = buffer.snextc()) {
        if (traits::eq_int_type(next, traits::eof())) {
            return false;
        }
        const char byte = traits::to_char_type(next);
        if (!is_whitespace(byte)) {
            return true;
        }
        column = byte == '\n' ? 0 : column + 1;
    }
}

// How much to take next: what the buffer says it holds, but past a short word never more than
// least_piece, and past a long one never more than its length, so that a long word needs few
// pieces and what is taken past any word is bounded. When the buffer cannot tell, sgetc() waits
// for input, as >> does. Zero means the end of input.
std::size_t next_piece_size(std::streambuf& buffer, std::size_t word_length) {
    std::streamsize available = buffer.in_avail();
    if (available <= 0) {
        if (traits::eq_int_type(buffer.sgetc(), traits::eof())) {
            return 0;
        }
        available = std::max<std::streamsize>(buffer.in_avail(), 1);
    }
    return std::min(static_cast<std::size_t>(available), std::max(least_piece, word_length));
}

// Appends up to `count` bytes from the buffer to `word`, with no copy through a buffer of ours
// and, where the library can, no zero fill either. Returns how many came.
std::size_t append_from(std::streambuf& buffer, std::string& word, std::size_t count) {
    const std::size_t old_length = word.size();
    std::exception_ptr failure;
    std::size_t got = 0;
    const auto take = [&](char* data) noexcept {
        try {
            got = static_cast<std::size_t>(
                buffer.sgetn(data + old_length, static_cast<std::streamsize>(count)));
        } catch (...) {
            failure = std::current_exception();  // rethrown once the string is whole again
        }
        return old_length + got;
    };
#if defined(__cpp_lib_string_resize_and_overwrite)
    word.resize_and_overwrite(
        old_length + count, [&](char* data, std::size_t /*size*/) noexcept { return take(data); });
#else
    word.resize(old_length + count);
    word.resize(take(word.data()));
#endif
    if (failure) {
        std::rethrow_exception(failure);
    }
    return got;
}

// Gives back what was taken past the word, where the buffer can seek; on a pipe or a terminal it
// cannot, and that is no error.
void give_back(std::streambuf& buffer, std::size_t count) {
    if (count > 0) {
        buffer.pubseekoff(-static_cast<std::streamoff>(count), std::ios::cur, std::ios::in);
    }
}

// Room for all that a file has left, when the buffer can tell, spares the copies of a string
// that grows while it is read; room that is never written costs no memory. A refusal is no
// error: the string then grows as it would have anyway.
void reserve_for_available(std::streambuf& buffer, std::string& word) {
    try {
        const std::streamsize available = buffer.in_avail();
        if (available > 0) {
            word.reserve(static_cast<std::size_t>(available));
        }
    } catch (const std::exception&) {
    }
}

std::ios::iostate read_word_into(std::streambuf& buffer, word_read& result) {
    std::string& word = result.word;
    // Before anything is read, while the buffer still asks the system how much is left.
    reserve_for_available(buffer, word);
    if (!skip_whitespace(buffer, result.end_column)) {
        return std::ios::eofbit | std::ios::failbit;
    }
    while (true) {
        const std::size_t piece = next_piece_size(buffer, word.size());
        if (piece == 0) {
            break;
        }
        const std::size_t scanned = word.size();
        const std::size_t got = append_from(buffer, word, piece);
        if (got == 0) {
            break;
        }
        const char* const begin = word.data();
        const char* const end = find_whitespace(begin + scanned, begin + word.size());
        if (end != begin + word.size()) {
            const auto length = static_cast<std::size_t>(end - begin);
            give_back(buffer, word.size() - length);
            word.resize(length);
            result.end_column += length;
            return std::ios::goodbit;
        }
    }
    result.end_column += word.size();
    // The word ends at the end of input; it is empty only if a buffer broke its word to say it
    // had a byte and then gave none.
    return word.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit;
}

}  // namespace

word_read read_word(std::istream& input) {
    word_read result;
    // Flushes the tied output stream, so that the prompt shows before the read waits, and checks
    // that the stream is good, setting failbit if not; it skips no whitespace, which is done here.
    const std::istream::sentry ready(input, true);
    if (!ready) {
        return result;
    }
    std::ios::iostate state = std::ios::goodbit;
    try {
        state = read_word_into(*input.rdbuf(), result);
    } catch (...) {
        if ((input.exceptions() & std::ios::badbit) != 0) {
            throw;
        }
        state = std::ios::badbit;
    }
    input.width(0);
    if (state != std::ios::goodbit) {
        input.setstate(state);
    }
    return result;
}

}  // namespace postfix_to_prefix
