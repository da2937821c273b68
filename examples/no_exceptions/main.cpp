// SPDX-License-Identifier: MIT
// Prints the prefix form of each postfix expression given as an argument, one per line, or the
// message that says why it has none; refuses surplus operands, which the conversion would drop.
// Exits 1 if any had no prefix form or had surplus. Built without exceptions: the header then
// declares the overloads of try_convert_to_prefix alone, which return the outcome.

#include <postfix_to_prefix.hpp>
#include <string_view>

#if POSTFIX_TO_PREFIX_EXCEPTIONS
#error "this example is built without exceptions (-fno-exceptions)"
#endif

#include <iostream>

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view postfix = argv[i];
        const postfix_to_prefix::conversion_result result =
            postfix_to_prefix::try_convert_to_prefix(postfix);
        if (result.error() != postfix_to_prefix::conversion_error::none) {
            // "ab+-: malformed expression: operator '-' at position 4 has fewer than two
            // operands", or "empty expression": the text an exception would carry.
            std::cout << postfix << ": " << result.message() << '\n';
            status = 1;
        } else if (result.surplus() != 0) {
            std::cout << postfix << ": " << result.surplus()
                      << " surplus expression(s) before the last one\n";
            status = 1;
        } else {
            std::cout << result.prefix() << '\n';
        }
    }
    return status;
}
