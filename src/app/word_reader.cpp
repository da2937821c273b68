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
// below the blank is tested for whitespace, and only the batch that holds the word's end, or a
// tail shorter than a batch, is looked at byte by byte.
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

// How much to take next: what the buffer says it holds, but while the word so far is shorter
// than short_word_piece never more than that, and once it is longer never more than its length,
// so that a long word needs few pieces and what is taken past any word is bounded. When the
// buffer cannot tell, sgetc() waits for input, as >> does. Zero means the end of input.
std::size_t next_piece_size(std::streambuf& buffer, std::size_t word_length) {
    std::streamsize available = buffer.in_avail();
    if (available <= 0) {
        if (traits::eq_int_type(buffer.sgetc(), traits::eof())) {
            return 0;
        }
        available = std::max<std::streamsize>(buffer.in_avail(), 1);
    }
    return std::min(static_cast<std::size_t>(available), std::max(short_word_piece, word_length));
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
// that grows while it is read; room that is never written costs no memory. Through a pipe the
// room is for what the pipe holds at the moment. A refusal is no error: the string then grows
// as it would have anyway.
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
// once: twice the word. Once such a word outgrows half a segment (1 MiB; goes_on_in_segments) it
// is read into segments of segment_length instead, and joined when its end is found, each
// segment given back as soon as it is copied: the word then costs its length and one segment.
// A segment is one huge page where the program has pages of 2 MiB, so that each segment copied
// fills exactly one page of the joined word.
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

    // The last segment has `count` more bytes.
    void filled(std::size_t count) noexcept { last_length_ += count; }

    // Takes up to `count` bytes from the buffer, no more than the last segment has room for;
    // returns where they went and how many came.
    std::pair<const char*, std::size_t> take(std::streambuf& buffer, std::size_t count) {
        const auto [to, space] = room();
        const auto got = static_cast<std::size_t>(
            buffer.sgetn(to, static_cast<std::streamsize>(std::min(count, space))));
        filled(got);
        return {to, got};
    }

    // Drops the last `count` bytes taken, all in the last segment.
    void drop_last(std::size_t count) noexcept { last_length_ -= count; }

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

// The word's own string, taking pieces as word_segments does.
class word_string {
  public:
    explicit word_string(std::string& word) noexcept : word_(&word) {}

    [[nodiscard]] std::size_t length() const noexcept { return word_->size(); }

    std::pair<const char*, std::size_t> take(std::streambuf& buffer, std::size_t count) {
        const std::size_t old_length = word_->size();
        const std::size_t got = append_from(buffer, *word_, count);
        return {word_->data() + old_length, got};
    }

    void drop_last(std::size_t count) { word_->resize(word_->size() - count); }

  private:
    std::string* word_;
};

// Whether the word, read into its string so far, goes on in segments: when the next piece would
// not fit in the string's room and would make the string longer than half a segment. A string
// that must grow, by doubling, thus never gets room for a whole segment. A file's word had all
// the room that the file said it held reserved, and moves only if the file has grown since.
bool goes_on_in_segments(const std::string& word, std::size_t piece) noexcept {
    return word.size() + piece > word.capacity() && word.size() + piece > segment_length / 2;
}

// How read_pieces ended.
enum class pieces_end {
    word_ended,   // at whitespace, what was taken past it given back where the buffer can seek
    input_ended,  // at the end of input
    stopped,      // before a piece that `stop_before` refused, nothing of it taken
};

// Takes the word in pieces into `store` (a word_string or word_segments), keeping the last byte
// read, until its end is found, the input ends, or `stop_before` refuses the next piece's size.
template <typename Store, typename StopBefore>
pieces_end read_pieces(std::streambuf& buffer, Store& store, word_read& result,
                       StopBefore stop_before) {
    while (true) {
        const std::size_t piece = next_piece_size(buffer, store.length());
        if (piece == 0) {
            return pieces_end::input_ended;
        }
        if (stop_before(piece)) {
            return pieces_end::stopped;
        }
        const auto [taken, got] = store.take(buffer, piece);
        if (got == 0) {
            return pieces_end::input_ended;
        }
        result.last_byte_read = taken[got - 1];
        const char* const end = find_whitespace(taken, taken + got);
        if (end != taken + got) {
            const auto past = static_cast<std::size_t>(taken + got - end);
            give_back(buffer, past);
            store.drop_last(past);
            return pieces_end::word_ended;
        }
    }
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
    const pieces_end end =
        read_pieces(buffer, segments, result, [](std::size_t /*piece*/) { return false; });
    word = segments.joined();
    return end == pieces_end::word_ended;
}

std::ios::iostate read_word_into(std::streambuf& buffer, word_read& result) {
    std::string& word = result.word;
    // Before anything is read, while the buffer still asks the system how much is left.
    reserve_for_available(buffer, word);
    if (!skip_whitespace(buffer, result)) {
        return std::ios::eofbit | std::ios::failbit;
    }
    word_string in_string(word);
    const pieces_end end = read_pieces(buffer, in_string, result, [&word](std::size_t piece) {
        return goes_on_in_segments(word, piece);
    });
    if (end == pieces_end::stopped) {
        const bool ended = read_into_segments(buffer, result);
        result.end_column += word.size();
        return ended ? std::ios::goodbit : std::ios::eofbit;
    }
    result.end_column += word.size();
    if (end == pieces_end::word_ended) {
        return std::ios::goodbit;
    }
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
