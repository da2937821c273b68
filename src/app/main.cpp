// SPDX-License-Identifier: MIT
// postfix-to-prefix: prompts for one postfix expression on standard input and prints its
// prefix form on standard output.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <ios>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "postfix_to_prefix.hpp"
#include "terminal.hpp"
#include "word_reader.hpp"

namespace {

int report_failure(const std::string& message) {
    std::cerr << "postfix-to-prefix: " << message << '\n';
    return EXIT_FAILURE;
}

// The write error, with the system's reason when the failed write left one in errno.
int report_write_error(int error_number) {
    if (error_number == 0) {
        return report_failure("write error");
    }
    return report_failure("write error: " + std::generic_category().message(error_number));
}

}  // namespace

int main() {
    try {
        // Nothing here uses C stdio, so the streams need not keep in step with it; on their own
        // they read and write whole buffers instead of one byte at a time.
        std::ios::sync_with_stdio(false);
        // Rethrow what fails inside a read (an unreadable input, an allocation failure) instead
        // of turning it into a quiet end of input.
        std::cin.exceptions(std::ios::badbit);

        errno = 0;
        std::cout << "Enter the postfix expression: " << std::flush;
        if (!std::cout) {
            return report_write_error(errno);
        }

        postfix_to_prefix::word_read input = postfix_to_prefix::read_word(std::cin);
        if (!std::cin) {
            // Ctrl-D at a terminal's prompt leaves the cursor after the prompt: the message
            // gets a line of its own.
            if (postfix_to_prefix::is_terminal(STDIN_FILENO) &&
                postfix_to_prefix::is_terminal(STDOUT_FILENO)) {
                std::cout << '\n' << std::flush;
            }
            return report_failure("no expression was read");
        }
        if (input.end_column >= postfix_to_prefix::terminal_line_limit &&
            postfix_to_prefix::is_line_editing_terminal(STDIN_FILENO)) {
            return report_failure(
                "the line is too long for the terminal, which keeps only its first " +
                std::to_string(postfix_to_prefix::terminal_line_limit) +
                " bytes: give the expression through a file or a pipe");
        }
        // The word is not needed after the conversion, which can therefore use its buffer.
        const std::string prefix_expr = postfix_to_prefix::convert_to_prefix(std::move(input.word));

        // A long result is not copied into the stream's buffer: the stream writes the buffered
        // label and the result together, straight from the result's own memory.
        errno = 0;
        std::cout << "Prefix expression: " << prefix_expr << '\n' << std::flush;
        if (!std::cout) {
            return report_write_error(errno);
        }
        return EXIT_SUCCESS;
    } catch (const std::bad_alloc&) {
        return report_failure("out of memory");
    } catch (const std::ios_base::failure& error) {
        return report_failure("read error: " + error.code().message());
    } catch (const std::exception& error) {
        return report_failure(error.what());
    }
}
