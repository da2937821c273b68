// SPDX-License-Identifier: MIT
// The program's word reader against formatted extraction (>>), through a string stream, a file
// stream, and the program's own descriptor buffer over a file and over a pipe fed in pieces: the
// same word, the same stream state, and what is left for the next reader.

#include "word_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include "descriptor.hpp"
#include "descriptor_buffer.hpp"
#endif

namespace {

using namespace std::string_literals;
using postfix_to_prefix::read_word;

constexpr std::string_view whitespace = " \t\n\v\f\r";

// A case's input is made when its test runs: each test runs in a process of its own, which
// would otherwise make every case's input (megabytes of them) before it starts.
struct reader_case {
    std::string name;
    std::function<std::string()> input;
};

void PrintTo(const reader_case& example, std::ostream* out) { *out << example.name; }

// What one read leaves: the word, the stream state, and the rest of the stream.
struct read_outcome {
    std::string word;
    std::ios::iostate state = std::ios::goodbit;
    std::string rest;
};

bool operator==(const read_outcome& left, const read_outcome& right) {
    return left.word == right.word && left.state == right.state && left.rest == right.rest;
}

void PrintTo(const read_outcome& outcome, std::ostream* out) {
    *out << outcome.word.size() << "-byte word, state " << outcome.state << ", "
         << outcome.rest.size() << " bytes left";
}

std::string rest_of(std::istream& input) {
    return {std::istreambuf_iterator<char>(input.rdbuf()), std::istreambuf_iterator<char>()};
}

read_outcome with_extraction(std::istream& input) {
    read_outcome outcome;
    input >> outcome.word;
    outcome.state = input.rdstate();
    outcome.rest = rest_of(input);
    return outcome;
}

read_outcome with_reader(std::istream& input) {
    read_outcome outcome;
    outcome.word = read_word(input).word;
    outcome.state = input.rdstate();
    outcome.rest = rest_of(input);
    return outcome;
}

// A file of its own for each stream, removed at the end of the scope. Each test runs in a
// process of its own, many at once, and the clock under Wine counts only microseconds: a random
// number keeps two processes from sharing a file.
class scratch_file {
  public:
    explicit scratch_file(const std::string& contents)
        : path_((std::filesystem::temp_directory_path() /
                 ("word_reader_test." + std::to_string(next_number()) + "." +
                  std::to_string(std::random_device()()) + "." +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
                    .string()) {
        std::ofstream file(path_, std::ios::binary);
        file << contents;
        if (!file.flush()) {
            ADD_FAILURE() << "cannot write " << path_;
        }
    }
    scratch_file(const scratch_file&) = delete;
    scratch_file& operator=(const scratch_file&) = delete;
    scratch_file(scratch_file&&) = delete;
    scratch_file& operator=(scratch_file&&) = delete;
    ~scratch_file() { std::remove(path_.c_str()); }

    [[nodiscard]] const std::string& path() const { return path_; }

  private:
    static int next_number() {
        static int number = 0;
        return ++number;
    }
    std::string path_;
};

#if !defined(_WIN32)
// The program's buffer over a descriptor, as a stream.
struct descriptor_stream {
    explicit descriptor_stream(int fd) : buffer(fd) {}
    postfix_to_prefix::descriptor_buffer buffer;
    std::istream stream{&buffer};
};

// A pipe whose writer sends `contents` in pieces of `piece` bytes, pausing between them, so that
// the reader finds the input a piece at a time; `hold_open` keeps it open after the last.
class fed_pipe {
  public:
    fed_pipe(std::string contents, std::size_t piece,
             std::chrono::milliseconds hold_open = std::chrono::milliseconds(0)) {
        std::array<int, 2> ends{-1, -1};
        if (pipe(ends.data()) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        read_end_ = ends[0];
        writer_ =
            std::thread([contents = std::move(contents), piece, hold_open, write_end = ends[1]] {
                for (std::size_t sent = 0; sent < contents.size();) {
                    const std::size_t size = std::min(piece, contents.size() - sent);
                    const ssize_t put = write(write_end, contents.data() + sent, size);
                    if (put <= 0) {
                        break;
                    }
                    sent += static_cast<std::size_t>(put);
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                std::this_thread::sleep_for(hold_open);
                close(write_end);
            });
    }
    fed_pipe(const fed_pipe&) = delete;
    fed_pipe& operator=(const fed_pipe&) = delete;
    fed_pipe(fed_pipe&&) = delete;
    fed_pipe& operator=(fed_pipe&&) = delete;
    ~fed_pipe() {
        if (writer_.joinable()) {
            writer_.join();
        }
        close(read_end_);
    }

    [[nodiscard]] int fd() const { return read_end_; }

  private:
    int read_end_ = -1;
    std::thread writer_;
};

// All that is left to read from the descriptor, past any stream.
std::string drain(int fd) {
    std::string left;
    std::array<char, 1 << 16> buffer{};
    for (ssize_t got = 0; (got = read(fd, buffer.data(), buffer.size())) > 0;) {
        left.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return left;
}
#endif

class ReadsAsExtractionDoes : public testing::TestWithParam<reader_case> {};

TEST_P(ReadsAsExtractionDoes, FromAStringStream) {
    const std::string input = GetParam().input();
    std::istringstream by_extraction(input);
    std::istringstream by_reader(input);
    EXPECT_EQ(with_reader(by_reader), with_extraction(by_extraction));
}

TEST_P(ReadsAsExtractionDoes, FromAFile) {
    const scratch_file file(GetParam().input());
    std::ifstream by_extraction(file.path(), std::ios::binary);
    std::ifstream by_reader(file.path(), std::ios::binary);
    EXPECT_EQ(with_reader(by_reader), with_extraction(by_extraction));
}

#if !defined(_WIN32)
// The program's buffer over a file gives back what the reader took past the word: the rest, and
// the descriptor's offset, start just after it.
TEST_P(ReadsAsExtractionDoes, FromAFileDescriptor) {
    const std::string input = GetParam().input();
    const scratch_file file(input);
    const int fd = open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::istringstream by_extraction(input);
    const read_outcome expected = with_extraction(by_extraction);
    {
        descriptor_stream by_reader(fd);
        read_outcome outcome;
        outcome.word = read_word(by_reader.stream).word;
        outcome.state = by_reader.stream.rdstate();
        EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(input.size() - expected.rest.size()));
        by_reader.stream.clear();
        outcome.rest = rest_of(by_reader.stream);
        EXPECT_EQ(outcome, expected);
    }
    close(fd);
}

// Through a pipe, what was taken past the word cannot be given back: only the word and the
// state are compared, and what is taken past the word is bounded. Long inputs come in a hundred
// pieces, short ones in pieces of 1000 bytes.
TEST_P(ReadsAsExtractionDoes, FromAPipeFedInPieces) {
    const std::string input = GetParam().input();
    const std::size_t piece = std::max<std::size_t>(1000, input.size() / 100);
    read_outcome expected;
    {
        const fed_pipe pipe(input, piece);
        descriptor_stream by_extraction(pipe.fd());
        expected = with_extraction(by_extraction.stream);
    }
    const fed_pipe pipe(input, piece);
    descriptor_stream by_reader(pipe.fd());
    std::istream& stream = by_reader.stream;
    read_outcome outcome;
    outcome.word = read_word(stream).word;
    outcome.state = stream.rdstate();
    EXPECT_EQ(outcome.word, expected.word);
    EXPECT_EQ(outcome.state, expected.state);

    // What the pipe still holds, read past the stream, and what the word took.
    const std::string left = drain(pipe.fd());
    const std::size_t word_end = input.size() - expected.rest.size();
    const std::size_t taken_past_word = input.size() - word_end - left.size();
    EXPECT_LE(taken_past_word, std::max<std::size_t>(8192, outcome.word.size()));
}
#endif

std::string every_byte_but_whitespace() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        if (whitespace.find(static_cast<char>(value)) == std::string_view::npos) {
            bytes += static_cast<char>(value);
        }
    }
    return bytes;
}

// A case whose input is short enough to keep.
reader_case kept(std::string name, std::string input) {
    return {std::move(name), [input = std::move(input)] { return input; }};
}

std::vector<reader_case> reader_cases() {
    std::vector<reader_case> cases = {
        kept("Nothing", ""),
        kept("OnlyWhitespace", " \t\n\v\f\r \n"),
        kept("WordAtEndOfInput", "ab+"),
        kept("WordAfterWhitespaceAtEndOfInput", " \n\tab+"),
        kept("NulAndHighBytesInTheWord", "\0a\x80\xff+\x7f\n"s),
        kept("EveryByteButWhitespace", every_byte_but_whitespace() + "\ntail"),
        kept("WordOfOneByte", "a b"),
        kept("TwoWords", "ab+ cd*\nef/\n"),
    };
    const std::array<std::string_view, 6> names = {"Blank",       "Tab",      "LineFeed",
                                                   "VerticalTab", "FormFeed", "CarriageReturn"};
    for (std::size_t i = 0; i < whitespace.size(); ++i) {
        const char space = whitespace[i];
        std::string input = {space, space};
        input += "ab+";
        input += space;
        input += "rest";
        input += space;
        cases.push_back(kept(std::string(names[i]) + "AroundTheWord", input));
    }
    // Words that end around the scan's 256-byte batches, the reader's 8 KiB pieces and the 2 MiB
    // segments of a word whose length is not known in advance (from 1 MiB on), and words of many
    // pieces, with a tail longer than a piece.
    constexpr std::size_t mib = std::size_t{1} << 20U;
    for (const std::size_t length : {std::size_t{63},
                                     std::size_t{64},
                                     std::size_t{65},
                                     std::size_t{255},
                                     std::size_t{256},
                                     std::size_t{257},
                                     std::size_t{511},
                                     std::size_t{512},
                                     std::size_t{8191},
                                     std::size_t{8192},
                                     std::size_t{8193},
                                     std::size_t{16384},
                                     std::size_t{16385},
                                     std::size_t{100'000},
                                     std::size_t{1'000'003},
                                     mib - 1,
                                     mib + 1,
                                     2 * mib - 1,
                                     2 * mib,
                                     2 * mib + 1,
                                     4 * mib,
                                     5 * mib + 3}) {
        cases.push_back({"WordOf" + std::to_string(length) + "Bytes", [length] {
                             std::string word(length, 'a');
                             for (std::size_t i = 1; i < length; i += 7) {
                                 word[i] = '+';
                             }
                             return "\n " + word + "\n" + std::string(20'000, 'x') + " y\n";
                         }});
    }
    // Control characters below the blank that are not whitespace, in every batch of a long
    // word: the scan looks closer at each batch, finds no end, and goes on.
    cases.push_back({"ControlCharactersThroughALongWord", [] {
                         std::string word;
                         while (word.size() < 10'000) {
                             word += every_byte_but_whitespace();
                         }
                         return word + "\v" + std::string(300, 'x') + " y\n";
                     }});
    cases.push_back(
        {"LongWhitespaceBeforeTheWord", [] { return std::string(50'000, ' ') + "ab+\ncd"; }});
    cases.push_back(
        {"WordOfSegmentsAtEndOfInput", [] { return " " + std::string(3 * mib + 5, '*'); }});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReadsAsExtractionDoes, testing::ValuesIn(reader_cases()),
                         [](const testing::TestParamInfo<reader_case>& param_info) {
                             return param_info.param.name;
                         });

#if !defined(_WIN32)
// The word is there once it has ended, while the writer still holds the input open.
TEST(WordReader, AnswersAsSoonAsTheWordHasEnded) {
    const fed_pipe pipe("ab+\n", 100, std::chrono::seconds(3));
    descriptor_stream by_reader(pipe.fd());
    std::istream& stream = by_reader.stream;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read_word(stream).word, "ab+");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(stream.good());
}

// A pipe that already holds a word and a long tail: the reader takes no more past the word than
// the larger of 8 KiB and the word's length, and the rest stays in the pipe for the next reader.
TEST(WordReader, TakesLittlePastTheWordFromAPipe) {
    for (const std::size_t word_length : {3, 20'000}) {
        std::array<int, 2> ends{-1, -1};
        ASSERT_EQ(pipe(ends.data()), 0);
        const std::string word(word_length, 'a');
        const std::string input = word + " " + std::string(40'000, 'x');  // fits in the pipe
        ASSERT_EQ(write(ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        close(ends[1]);
        {
            descriptor_stream by_reader(ends[0]);
            EXPECT_EQ(read_word(by_reader.stream).word, word);
        }
        const std::string left = drain(ends[0]);
        close(ends[0]);
        EXPECT_LE(input.size() - word_length - left.size(),
                  std::max<std::size_t>(8192, word_length))
            << word_length << "-byte word";
    }
}

// Standard input's pipe is widened to 1 MiB, or left as it was where the system refuses, and
// still carries its bytes; anything else is left alone.
TEST(DescriptorBuffer, WidensAPipeOrLeavesItAsItWas) {
    std::array<int, 2> ends{-1, -1};
    ASSERT_EQ(pipe(ends.data()), 0);
#if defined(F_GETPIPE_SZ)
    const int before = fcntl(ends[0], F_GETPIPE_SZ);  // NOLINT(*-vararg): fcntl's own signature
#endif
    postfix_to_prefix::widen_pipe(ends[0]);
#if defined(F_GETPIPE_SZ)
    const int after = fcntl(ends[0], F_GETPIPE_SZ);  // NOLINT(*-vararg): fcntl's own signature
    EXPECT_TRUE(after == 1 << 20 || after == before) << before << " then " << after;
#endif
    const std::string input = "ab+c* rest";
    ASSERT_EQ(write(ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(ends[1]);
    {
        descriptor_stream by_reader(ends[0]);
        EXPECT_EQ(read_word(by_reader.stream).word, "ab+c*");
    }
    close(ends[0]);

    const scratch_file file(input);
    const int fd = open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    postfix_to_prefix::widen_pipe(fd);
    EXPECT_EQ(drain(fd), input);
    close(fd);
}

// A read that fails, as reading a directory does, is reported with the system's reason.
TEST(DescriptorBuffer, AReadErrorCarriesTheSystemsReason) {
    const int fd = open("/", O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    descriptor_stream by_reader(fd);
    by_reader.stream.exceptions(std::ios::badbit);
    try {
        static_cast<void>(read_word(by_reader.stream));
        ADD_FAILURE() << "no error";
    } catch (const std::ios_base::failure& error) {
        EXPECT_EQ(error.code(), std::error_code(EISDIR, std::generic_category()));
    }
    close(fd);
}
#endif

// Hands out its text a piece at a time, saying at first only that the first piece is there: like
// a file that grows while it is read, the word outgrows the room it was given at the start.
class piecewise_buffer : public std::streambuf {
  public:
    piecewise_buffer(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {
        hand_out_next_piece();
    }

  protected:
    int_type underflow() override {
        if (gptr() == egptr() && !hand_out_next_piece()) {
            return traits_type::eof();
        }
        return traits_type::to_int_type(*gptr());
    }

  private:
    bool hand_out_next_piece() {
        char* const begin = text_.data() + handed_out_;
        const std::size_t count = std::min(piece_, text_.size() - handed_out_);
        handed_out_ += count;
        setg(begin, begin, begin + count);
        return count > 0;
    }

    std::string text_;
    std::size_t piece_;
    std::size_t handed_out_ = 0;
};

// A word that has filled more than a segment's room when it goes on in segments comes out
// whole.
TEST(WordReader, AWordThatOutgrowsItsRoomComesOutWhole) {
    constexpr std::size_t mib = std::size_t{1} << 20U;
    for (const std::size_t piece : {3 * mib + 1, 5 * mib}) {
        std::string word(7 * mib + 3, 'a');
        for (std::size_t i = 0; i < word.size(); i += 4099) {
            word[i] = static_cast<char>('b' + i % 20);
        }
        piecewise_buffer buffer(word + " rest", piece);
        std::istream input(&buffer);
        EXPECT_EQ(postfix_to_prefix::read_word(input).word, word) << piece;
        EXPECT_TRUE(input.good()) << piece;
    }
}

// Hands over its lines one at a time, as a terminal does: a line ends with Enter, or without a
// line end where Ctrl-D sent it. It cannot seek, so nothing taken is given back.
class line_buffer : public std::streambuf {
  public:
    explicit line_buffer(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  protected:
    int_type underflow() override {
        while (gptr() == egptr()) {
            if (next_ == lines_.size()) {
                return traits_type::eof();
            }
            std::string& line = lines_[next_++];
            setg(line.data(), line.data(), line.data() + line.size());
        }
        return traits_type::to_int_type(*gptr());
    }

  private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

// The last byte read, past the word or not, tells whether a terminal's echo of what was read
// ended its line.
TEST(WordReader, KeepsTheLastByteItRead) {
    struct last_byte_case {
        std::string name;
        std::vector<std::string> lines;
        std::optional<char> last_byte;
    };
    constexpr std::size_t mib = std::size_t{1} << 20U;
    const std::string long_piece(mib, 'a');  // three of them go on in segments
    for (const auto& [name, lines, last_byte] :
         {last_byte_case{"nothing", {}, std::nullopt},
          last_byte_case{"a line end alone", {"\n"}, '\n'},
          last_byte_case{"whitespace without a line end", {"\n", " \t"}, '\t'},
          last_byte_case{"a word and a line end", {"ab+\n"}, '\n'},
          last_byte_case{"a word without a line end", {"\n", "ab+"}, '+'},
          last_byte_case{"a word and the rest of its line", {"ab+ cd\n"}, '\n'},
          last_byte_case{"a word and more without a line end", {"ab+ cd"}, 'd'},
          last_byte_case{"a word over two lines", {"ab", "+\n"}, '\n'},
          last_byte_case{"a word in segments and a line end",
                         {long_piece, long_piece, long_piece, "b\n"},
                         '\n'},
          last_byte_case{"a word in segments without a line end",
                         {long_piece, long_piece, long_piece + "b"},
                         'b'}}) {
        line_buffer buffer(lines);
        std::istream input(&buffer);
        EXPECT_EQ(read_word(input).last_byte_read, last_byte) << name;
    }
}

// The column of the word's end counts from the start of its line.
TEST(WordReader, CountsTheWordsEndFromTheStartOfItsLine) {
    struct column_case {
        std::string input;
        std::size_t end_column;
    };
    for (const auto& [input, end_column] :
         {column_case{"ab+\n", 3}, column_case{"  ab+ cd", 5}, column_case{"\n\n\t ab+", 5},
          column_case{"\n " + std::string(5000, 'a') + " b", 5001}}) {
        std::istringstream stream(input);
        EXPECT_EQ(read_word(stream).end_column, end_column) << input.substr(0, 20);
    }
}

// A stream buffer whose reads fail, as reading a directory does.
class failing_buffer : public std::streambuf {
  protected:
    int_type underflow() override { throw std::ios_base::failure("cannot read"); }
};

TEST(WordReader, AReadErrorSetsBadbitOrIsRethrown) {
    failing_buffer buffer;
    std::istream quiet(&buffer);
    EXPECT_TRUE(read_word(quiet).word.empty());
    EXPECT_TRUE(quiet.bad());

    std::istream throwing(&buffer);
    throwing.exceptions(std::ios::badbit);
    EXPECT_THROW(static_cast<void>(read_word(throwing)), std::ios_base::failure);
}

}  // namespace
