// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace postfix_to_prefix {

// The most that read_word takes at a time while the word read so far is shorter than this; past
// that, at most the word's length so far. Where what was taken cannot be given back (a pipe, a
// terminal), at most the larger of this and the word's length is taken past the word.
inline constexpr std::size_t short_word_piece = std::size_t{8} << 10U;

// A word read from a stream, where it ended on its line, and the last byte read.
struct word_read {
    std::string word;
    // The bytes of the word's line up to the word's end: the whitespace before the word on that
    // line, and the word itself. A terminal cuts lines at a fixed length, and this tells whether
    // the word may have been cut.
    std::size_t end_column = 0;
    // The last byte taken from the stream, past the word or not, given back or not; none when the
    // input ended before any. A terminal hands over a line at a time, as it was typed and echoed,
    // so this tells whether the echo ended the line on the screen.
    std::optional<char> last_byte_read;
};

// Reads one word as `input >> word` does in the "C" locale, with the same result and the same
// stream state: leading whitespace is skipped, and the word ends before the next whitespace byte
// or at the end of input (eofbit); with no word at all, failbit and eofbit are set.
//
// It takes the input in large pieces, each straight into the word's storage (for a long word
// whose length the input does not tell, past 1 MiB into 2 MiB segments joined once the word has
// ended), and finds the end of the word itself. Whatever it took past the word is given back
// where the stream can seek (a file, a string stream), so that the next reader starts just after
// the word; elsewhere (a pipe, a terminal) at most the larger of short_word_piece (8 KiB) and the
// word's length is taken past it.
//
// An exception from the stream buffer (a read error, an allocation failure) is rethrown when
// the stream's exception mask has badbit, and sets badbit otherwise.
word_read read_word(std::istream& input);

}  // namespace postfix_to_prefix
