// SPDX-License-Identifier: MIT

#include "word_reader.hpp"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <ios>
#include <limits>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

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

// Whether a batch of bytes holds any whitespace, with no branch per byte, which compilers turn
// into vector instructions.
template <std::size_t batch>
bool holds_whitespace(const char* bytes) noexcept {
    unsigned char any = 0;
    for (std::size_t i = 0; i < batch; ++i) {
        any |= one_if_whitespace(bytes[i]);
    }
    return any != 0;
}

// The least byte of a batch, unsigned, with no branch per byte: vector minimums.
template <std::size_t batch>
unsigned char least_byte(const char* bytes) noexcept {
    unsigned char least = std::numeric_limits<unsigned char>::max();
    for (std::size_t i = 0; i < batch; ++i) {
        const auto value = static_cast<unsigned char>(bytes[i]);
        least = value < least ? value : least;
    }
    return least;
}

// The first whitespace byte in [begin, end), or end, a batch of 256 bytes at a time. Every
// whitespace byte is the blank or a control character below it, so a batch whose least byte lies
// above the blank holds none: one vector minimum for sixteen bytes. Only a batch with a byte at or
// below the blank is tested for whitespace, and only the batch that holds the word's end is
// looked at byte by byte.
const char* find_whitespace(const char* begin, const char* end) noexcept {
    constexpr std::size_t batch = 256;
    static_assert(' ' < 0x7F && '\t' < ' ' && '\r' < ' ', "whitespace lies at or below the blank");
    const char* at = begin;
    for (; static_cast<std::size_t>(end - at) >= batch; at += batch) {
        if (least_byte<batch>(at) <= static_cast<unsigned char>(' ') &&
            holds_whitespace<batch>(at)) {
            break;
        }
    }
    return std::find_if(at, end, is_whitespace);
}

// Skips whitespace as the sentry of >> does, counting the bytes of the last line it enters and
// keeping the last byte it skips. Returns false at the end of input.
bool skip_whitespace(std::streambuf& buffer, word_read& result) {
    for (int next = buffer.sgetc();; next = buffer.snextc()) {
        if (traits::eq_int_type(next, traits::eof())) {
            return false;
        }
        const char byte = traits::to_char_type(next);
        if (!is_whitespace(byte)) {
            return true;
        }
        result.end_column = byte == '\n' ? 0 : result.end_column + 1;
        result.last_byte_read = byte;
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

// A word whose length is not known while it is read (from a pipe, a terminal) cannot be given
// room in advance, and a string that grows by doubling holds the old copy and the new one at
// once: twice the word. Once such a word outgrows segment_length it is read into segments of
// that length instead, and joined when its end is found, each segment given back as soon as it
// is copied: the word then costs its length and one segment. A segment is one huge page, so that
// each segment copied fills exactly one page of the joined word.
constexpr std::size_t segment_length = std::size_t{2} << 20U;

// The word's bytes, in segments of segment_length, all full but the last.
class word_segments {
  public:
    [[nodiscard]] bool empty() const noexcept { return segments_.empty(); }

    [[nodiscard]] std::size_t length() const noexcept {
        return empty() ? 0 : (segments_.size() - 1) * segment_length + last_length_;
    }

    // Where the next bytes go, and how many fit there: the rest of the last segment, or a new
    // one.
    std::pair<char*, std::size_t> room() {
        if (empty() || last_length_ == segment_length) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
            // NOLINTNEXTLINE(*-c-arrays): a segment of a size fixed once
            segments_.push_back(std::make_unique_for_overwrite<char[]>(segment_length));
#else
            // NOLINTNEXTLINE(*-c-arrays, modernize-make-unique): make_unique would zero it
            segments_.emplace_back(new char[segment_length]);
#endif
            last_length_ = 0;
        }
        return {segments_.back().get() + last_length_, segment_length - last_length_};
    }

    // The last segment has `count` more bytes, or, cut, only `count` in all.
    void filled(std::size_t count) noexcept { last_length_ += count; }
    void cut(std::size_t count) noexcept { last_length_ = count; }

    [[nodiscard]] const char* last_segment() const noexcept { return segments_.back().get(); }
    [[nodiscard]] std::size_t last_length() const noexcept { return last_length_; }

    // The word, in one string with room for it alone; the segments are given back one by one. A
    // segment's last byte is appended only once the segment is given back: the string's closing
    // zero after it falls on the next page of the string, and so touches that page only when the
    // segment that had its bytes no longer costs memory.
    std::string joined() {
        std::string whole;
        whole.reserve(length());
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            const std::size_t count = i + 1 == segments_.size() ? last_length_ : segment_length;
            if (count == 0) {
                continue;
            }
            whole.append(segments_[i].get(), count - 1);
            const char last = segments_[i][count - 1];
            segments_[i].reset();
            whole.push_back(last);
        }
        segments_.clear();
        return whole;
    }

  private:
    std::vector<std::unique_ptr<char[]>> segments_;  // NOLINT(*-c-arrays): never resized
    std::size_t last_length_ = 0;
};

// Whether the word, read into its string so far, goes on in segments: when the next piece would
// make the string grow past a segment. A file's word had all the room it needs reserved, and
// never does.
bool moves_to_segments(const std::string& word, std::size_t piece) noexcept {
    return word.size() + piece > word.capacity() && word.size() + piece > segment_length / 2;
}

// Reads the rest of a long word into segments, keeping the last byte read; true if its end was
// found before the end of input. The word's string, emptied into the first segment, then holds
// the whole word.
bool read_into_segments(std::streambuf& buffer, word_read& result) {
    std::string& word = result.word;
    word_segments segments;
    // The word so far may be longer than a segment: its string had room for all that its input
    // said it held, and the input has since grown.
    for (std::size_t copied = 0; copied < word.size();) {
        const auto [to, room] = segments.room();
        const std::size_t count = std::min(room, word.size() - copied);
        std::copy_n(word.data() + copied, count, to);
        segments.filled(count);
        copied += count;
    }
    std::string().swap(word);
    bool ended = false;
    while (true) {
        const std::size_t wanted = next_piece_size(buffer, segments.length());
        if (wanted == 0) {
            break;
        }
        const auto [to, room] = segments.room();
        const auto got = static_cast<std::size_t>(
            buffer.sgetn(to, static_cast<std::streamsize>(std::min(wanted, room))));
        if (got == 0) {
            break;
        }
        result.last_byte_read = to[got - 1];
        const char* const end = find_whitespace(to, to + got);
        segments.filled(got);
        if (end != to + got) {
            const auto kept = static_cast<std::size_t>(end - segments.last_segment());
            give_back(buffer, segments.last_length() - kept);
            segments.cut(kept);
            ended = true;
            break;
        }
    }
    word = segments.joined();
    return ended;
}

std::ios::iostate read_word_into(std::streambuf& buffer, word_read& result) {
    std::string& word = result.word;
    // Before anything is read, while the buffer still asks the system how much is left.
    reserve_for_available(buffer, word);
    if (!skip_whitespace(buffer, result)) {
        return std::ios::eofbit | std::ios::failbit;
    }
    while (true) {
        const std::size_t piece = next_piece_size(buffer, word.size());
        if (piece == 0) {
            break;
        }
        if (moves_to_segments(word, piece)) {
            const bool ended = read_into_segments(buffer, result);
            result.end_column += word.size();
            return ended ? std::ios::goodbit : std::ios::eofbit;
        }
        const std::size_t scanned = word.size();
        const std::size_t got = append_from(buffer, word, piece);
        if (got == 0) {
            break;
        }
        result.last_byte_read = word.back();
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
