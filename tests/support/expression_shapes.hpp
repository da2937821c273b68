// SPDX-License-Identifier: MIT

#pragma once

// Makers of well-formed postfix expressions of a chosen size and shape, for tests, benchmarks
// and the fuzzers. None of them recurses deeper than the log of the size.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <string_view>

constexpr std::string_view all_operators = "+-*/^";
constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";

// Cycles through `symbols`, so that long expressions are not one repeated byte.
inline char cycling_symbol(std::string_view symbols, std::size_t index) {
    return symbols[index % symbols.size()];
}

// ab+c-d*... : every operator's left-hand operand is the chain so far. The operators take turns
// through `operators`.
inline std::string left_deep_chain(std::size_t operator_count,
                                   std::string_view operators = all_operators) {
    std::string expression;
    expression.reserve(2 * operator_count + 1);
    expression += cycling_symbol(letters, 0);
    for (std::size_t i = 0; i < operator_count; ++i) {
        expression += cycling_symbol(letters, i + 1);
        expression += cycling_symbol(operators, i);
    }
    return expression;
}

// abcd...+-* : every operator's right-hand operand is the rest of the chain.
inline std::string right_deep_chain(std::size_t operator_count,
                                    std::string_view operators = all_operators) {
    std::string expression;
    expression.reserve(2 * operator_count + 1);
    for (std::size_t i = 0; i <= operator_count; ++i) {
        expression += cycling_symbol(letters, i);
    }
    for (std::size_t i = 0; i < operator_count; ++i) {
        expression += cycling_symbol(operators, i);
    }
    return expression;
}

inline void append_balanced_tree(std::string& expression, std::size_t operand_count) {
    if (operand_count == 1) {
        expression += cycling_symbol(letters, expression.size());
        return;
    }
    append_balanced_tree(expression, operand_count - operand_count / 2);
    append_balanced_tree(expression, operand_count / 2);
    expression += cycling_symbol(all_operators, expression.size());
}

// Both operands of every operator differ in size by at most one operand.
inline std::string balanced_tree(std::size_t operator_count) {
    std::string expression;
    expression.reserve(2 * operator_count + 1);
    append_balanced_tree(expression, operator_count + 1);
    return expression;
}

// A tree of random shape: at each byte an operator comes next with even odds whenever two
// sub-expressions are there to take, so that operators and operands mix unpredictably.
// Operands are drawn from `operands`, which must hold no operator.
inline std::string random_tree(std::mt19937_64& engine, std::size_t operator_count,
                               std::string_view operands = letters) {
    std::string expression;
    expression.reserve(2 * operator_count + 1);
    std::uniform_int_distribution<std::size_t> pick_operand(0, operands.size() - 1);
    std::uniform_int_distribution<std::size_t> pick_operator(0, all_operators.size() - 1);
    std::bernoulli_distribution operator_next(0.5);
    std::size_t operands_left = operator_count + 1;
    std::size_t operators_left = operator_count;
    std::size_t complete = 0;  // sub-expressions on hand
    while (operands_left + operators_left > 0) {
        const bool operator_allowed = complete >= 2 && operators_left > 0;
        if (operator_allowed && (operands_left == 0 || operator_next(engine))) {
            expression += all_operators[pick_operator(engine)];
            --operators_left;
            --complete;
        } else {
            expression += operands[pick_operand(engine)];
            --operands_left;
            ++complete;
        }
    }
    return expression;
}

// Sub-expressions of random shape and size, each a chain (left- or right-deep, of one operator
// or of all five in turn) or a tree (balanced or random), joined by operators into one: the shape
// changes every few kilobytes, unpredictably.
inline std::string mixed_shapes(std::mt19937_64& engine, std::size_t operator_count) {
    std::string expression;
    expression.reserve(2 * operator_count + 1);
    std::uniform_int_distribution<std::size_t> pick_size(0, 8192);
    std::uniform_int_distribution<int> pick_shape(0, 5);
    const auto append_part = [&](std::size_t part) {
        switch (pick_shape(engine)) {
            case 0:
                expression += left_deep_chain(part);
                break;
            case 1:
                expression += left_deep_chain(part, "+");
                break;
            case 2:
                expression += right_deep_chain(part);
                break;
            case 3:
                expression += right_deep_chain(part, "*");
                break;
            case 4:
                expression += balanced_tree(part);
                break;
            default:
                expression += random_tree(engine, part);
                break;
        }
    };
    std::size_t operators_left = operator_count;
    const std::size_t first = std::min(pick_size(engine), operators_left);
    append_part(first);
    operators_left -= first;
    while (operators_left > 0) {  // each further part with the operator that joins it
        const std::size_t part = std::min(pick_size(engine), operators_left - 1);
        append_part(part);
        expression += cycling_symbol(all_operators, expression.size());
        operators_left -= part + 1;
    }
    return expression;
}

// The expression of the named shape that is `bytes` long, or one byte shorter when `bytes` is even
// (a binary tree has an odd number of symbols); none for an unknown name. The shapes:
// "left-deep" and "right-deep" chains, their operators taking turns, "left-deep-plus" and
// "right-deep-plus" of '+' alone, "balanced" and "random" trees, "mixed" (see mixed_shapes), and
// a random tree that turns into a left-deep chain halfway, "tree-into-chain", or the reverse,
// "chain-into-tree". The same size always gives the same random expression.
inline std::optional<std::string> expression_of_shape(std::string_view shape, std::size_t bytes) {
    const std::size_t operator_count = bytes == 0 ? 0 : (bytes - 1) / 2;
    if (shape == "left-deep") {
        return left_deep_chain(operator_count);
    }
    if (shape == "right-deep") {
        return right_deep_chain(operator_count);
    }
    if (shape == "left-deep-plus") {
        return left_deep_chain(operator_count, "+");
    }
    if (shape == "right-deep-plus") {
        return right_deep_chain(operator_count, "+");
    }
    if (shape == "mixed") {
        std::mt19937_64 engine(bytes);
        return mixed_shapes(engine, operator_count);
    }
    if (shape == "tree-into-chain") {
        // The chain's links: an operand and an operator each.
        std::mt19937_64 engine(bytes);
        std::string expression = random_tree(engine, operator_count / 2);
        for (std::size_t i = operator_count / 2; i < operator_count; ++i) {
            expression += cycling_symbol(letters, i);
            expression += cycling_symbol(all_operators, i);
        }
        return expression;
    }
    if (shape == "chain-into-tree") {
        std::mt19937_64 engine(bytes);
        if (operator_count == 0) {
            return left_deep_chain(0);
        }
        const std::size_t chain = (operator_count - 1) / 2;
        return left_deep_chain(chain) + random_tree(engine, operator_count - 1 - chain) + "+";
    }
    if (shape == "balanced") {
        return balanced_tree(operator_count);
    }
    if (shape == "random") {
        std::mt19937_64 engine(bytes);
        return random_tree(engine, operator_count);
    }
    return std::nullopt;
}
