// Prints the prefix form of each postfix expression given as an argument, one per line, or the
// reason it has none.

#include <iostream>
#include <postfix_to_prefix.hpp>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string postfix = argv[i];
        try {
            std::cout << postfix_to_prefix::convert_to_prefix(postfix) << '\n';
        } catch (const std::invalid_argument& error) {
            std::cout << postfix << ": " << error.what() << '\n';
            status = 1;
        }
    }
    return status;
}
