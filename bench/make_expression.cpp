// Writes a well-formed postfix expression of a given shape and length to standard output:
//   make_expression left-deep|right-deep|balanced|random BYTES
// The length is BYTES, or one less when BYTES is even (a binary tree has an odd number of nodes).

#include <charconv>
#include <cstddef>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include "expression_shapes.hpp"

int main(int argc, char** argv) {
    std::size_t bytes = 0;
    const std::string_view size_text = argc == 3 ? argv[2] : "";
    const auto parsed =
        std::from_chars(size_text.data(), size_text.data() + size_text.size(), bytes);
    if (argc != 3 || parsed.ec != std::errc{} || bytes == 0) {
        std::cerr << "usage: make_expression left-deep|right-deep|balanced|random BYTES\n";
        return 2;
    }
    const std::string_view shape = argv[1];
    const std::size_t operator_count = (bytes - 1) / 2;
    std::mt19937_64 engine(bytes);
    std::string expression;
    if (shape == "left-deep") {
        expression = left_deep_chain(operator_count);
    } else if (shape == "right-deep") {
        expression = right_deep_chain(operator_count);
    } else if (shape == "balanced") {
        expression = balanced_tree(operator_count);
    } else if (shape == "random") {
        expression = random_tree(engine, operator_count);
    } else {
        std::cerr << "make_expression: unknown shape " << shape << '\n';
        return 2;
    }
    std::cout << expression << std::flush;
    return std::cout ? 0 : 1;
}
