// SPDX-License-Identifier: MIT
// Writes a well-formed postfix expression of a given shape and length to standard output:
//   make_expression SHAPE BYTES
// SHAPE is one of those of expression_shapes.hpp: left-deep, right-deep (chains whose five
// operators take turns), left-deep-plus, right-deep-plus (chains of '+' alone), balanced, random
// (trees), mixed (chains and trees of random kind and size, joined), tree-into-chain and
// chain-into-tree (a random tree that turns into a left-deep chain halfway, or the reverse).
// The length is BYTES, or one less when BYTES is even (a binary tree has an odd number of nodes).

#include <charconv>
#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "expression_shapes.hpp"

int main(int argc, char** argv) {
    std::size_t bytes = 0;
    const std::string_view size_text = argc == 3 ? argv[2] : "";
    const auto parsed =
        std::from_chars(size_text.data(), size_text.data() + size_text.size(), bytes);
    if (argc != 3 || parsed.ec != std::errc{} || bytes == 0) {
        std::cerr << "usage: make_expression SHAPE BYTES\n"
                     "SHAPE: left-deep, right-deep, left-deep-plus, right-deep-plus, balanced,\n"
                     "       random, mixed, tree-into-chain or chain-into-tree\n";
        return 2;
    }
    const std::optional<std::string> expression = expression_of_shape(argv[1], bytes);
    if (!expression) {
        std::cerr << "make_expression: unknown shape " << argv[1] << '\n';
        return 2;
    }
    std::cout << *expression << std::flush;
    return std::cout ? 0 : 1;
}
