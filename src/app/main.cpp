// SPDX-License-Identifier: MIT
// postfix-to-prefix: prompts for one postfix expression on standard input and prints its
// prefix form on standard output.

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <ios>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>
#include <utility>

#include "postfix_to_prefix.hpp"
#include "standard_input.hpp"
#include "terminal.hpp"
#include "word_reader.hpp"

namespace {

int report_failure(const std::string& message) {
    std::cerr << "postfix-to-prefix: " << message << '\n';
    return EXIT_FAILURE;
}

// A message after the prompt, on a line of its own at a terminal: standard output's line is
// ended first where it is open. At the start of a line (after an Enter) nothing is added, and
// elsewhere than at a terminal neither.
int report_failure(postfix_to_prefix::output_line line, const std::string& message) {
    if (line == postfix_to_prefix::output_line::open_after_the_prompt ||
        line == postfix_to_prefix::output_line::open_after_the_echo) {
        std::cout << '\n' << std::flush;
    }
    return report_failure(message);
}

// The write error, with the system's reason when the failed write left one in errno.
int report_write_error(int error_number) {
    if (error_number == 0) {
        return report_failure("write error");
    }
    return report_failure("write error: " + std::generic_category().message(error_number));
}

// What the failure being handled says to the user; called from a handler alone.
std::string message_of_current_failure() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::length_error&) {
        // A word longer than a string can be (half of a 32-bit address space) cannot be held.
        return "out of memory";
    } catch (const std::ios_base::failure& error) {
        return "read error: " + error.code().message();
    } catch (const std::exception& error) {
        return error.what();
    }
}

// The reply to the prompt: the word read, its conversion and the result, and the message if any
// of them fails. Returns the exit status.
int reply(postfix_to_prefix::word_read input) {
    const postfix_to_prefix::output_line line =
        postfix_to_prefix::output_line_after_reading(input.last_byte_read);
    try {
        if (!std::cin) {
            return report_failure(line, "no expression was read");
        }
        if (const std::optional<std::size_t> line_limit =
                postfix_to_prefix::input_terminal_line_limit();
            line_limit && input.end_column >= *line_limit) {
            return report_failure(
                line, "the line is too long for the terminal, which keeps only its first " +
                          std::to_string(*line_limit) +
                          " bytes: give the expression through a file or a pipe");
        }
        // The word is not needed after the conversion, which can therefore use its buffer.
        const std::string prefix_expr = postfix_to_prefix::convert_to_prefix(std::move(input.word));

        // Typed input that ended without a line end left the cursor after its echo: the result
        // starts a line of its own. Where nothing was echoed, it follows the prompt on its line.
        // A long result is not copied into the stream's buffer: the stream writes the buffered
        // label and the result together, straight from the result's own memory.
        errno = 0;
        if (line == postfix_to_prefix::output_line::open_after_the_echo) {
            std::cout << '\n';
        }
        std::cout << "Prefix expression: " << prefix_expr << '\n' << std::flush;
        if (!std::cout) {
            return report_write_error(errno);
        }
        return EXIT_SUCCESS;
    } catch (const std::exception&) {
        return report_failure(line, message_of_current_failure());
    }
}

// The prompt and the reply, with std::cin reading through the buffer set up in main. Returns the
// exit status.
int prompt_and_reply() {
    // Rethrow what fails inside a read (an unreadable input, an allocation failure) instead of
    // turning it into a quiet end of input.
    std::cin.exceptions(std::ios::badbit);

    errno = 0;
    std::cout << "Enter the postfix expression: " << std::flush;
    if (!std::cout) {
        return report_write_error(errno);
    }

    postfix_to_prefix::word_read input;
    try {
        input = postfix_to_prefix::read_word(std::cin);
    } catch (const std::exception&) {
        // What a failed read took is lost: the message goes where nothing read would leave it.
        return report_failure(postfix_to_prefix::output_line_after_reading(std::nullopt),
                              message_of_current_failure());
    }
    return reply(std::move(input));
}

}  // namespace

int main() {
    // Nothing here uses C stdio, so the streams need not stay synchronized with it; on their own
    // they read and write whole buffers instead of one byte at a time.
    std::ios::sync_with_stdio(false);
    std::unique_ptr<std::streambuf> input_buffer;
    std::unique_ptr<std::streambuf> output_buffer;
    try {
        input_buffer = postfix_to_prefix::make_standard_input_buffer();
        output_buffer = postfix_to_prefix::make_standard_output_buffer();
    } catch (const std::bad_alloc&) {
        return report_failure("out of memory");
    }
    std::streambuf* const library_input_buffer =
        input_buffer ? std::cin.rdbuf(input_buffer.get()) : nullptr;
    std::streambuf* const library_output_buffer =
        output_buffer ? std::cout.rdbuf(output_buffer.get()) : nullptr;
    const int status = prompt_and_reply();
    // The streams outlive the buffers. Every reply has flushed standard output already.
    if (output_buffer) {
        std::cout.rdbuf(library_output_buffer);
    }
    if (input_buffer) {
        std::cin.rdbuf(library_input_buffer);
    }
    return status;
}
