// SPDX-License-Identifier: MIT
// The floor of standard-stream I/O for the program: the same prompt and reply, with the same stream
// set-up, reading the word with >> and writing it back unchanged instead of converting it.

#include <iostream>
#include <string>

int main() {
    std::ios::sync_with_stdio(false);
    std::cout << "Enter the postfix expression: " << std::flush;
    std::string word;
    if (!(std::cin >> word)) {
        return 1;
    }
    std::cout << "Prefix expression: " << word << '\n' << std::flush;
    return std::cout ? 0 : 1;
}
