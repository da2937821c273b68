// SPDX-License-Identifier: MIT
// postfix-to-prefix: prompts for one postfix expression on standard input and prints its
// prefix form on standard output.

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <ios>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "postfix_to_prefix.hpp"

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

// When standard input is a file, the stream can tell how much of it is left. Room for that much
// up front spares the copies a string makes as it grows while the word is read; pages that are
// never written cost nothing. It is only a hint, so a refusal is no error.
void reserve_for_rest_of_input(std::string& postfix_expr) {
    try {
        const std::streamsize available = std::cin.rdbuf()->in_avail();
        if (available > 0) {
            postfix_expr.reserve(static_cast<std::size_t>(available));
        }
    } catch (const std::exception&) {
        // Too large to reserve: the string grows as it would have anyway.
    }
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

        std::string postfix_expr;
        reserve_for_rest_of_input(postfix_expr);
        if (!(std::cin >> postfix_expr)) {
            return report_failure("no expression was read");
        }
        // The word is not needed after the conversion, which can therefore use its buffer.
        const std::string prefix_expr =
            postfix_to_prefix::convert_to_prefix(std::move(postfix_expr));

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
