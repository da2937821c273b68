// SPDX-License-Identifier: MIT
// Prints the prefix form of each postfix expression given as an argument, one per line, or the
// reason it has none; exits 1 if any had none.

#include <iostream>

#include "prefix_lines.hpp"

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (!write_prefix_line(argv[i], std::cout)) {
            status = 1;
        }
    }
    return status;
}
