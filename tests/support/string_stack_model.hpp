// SPDX-License-Identifier: MIT

#pragma once

// The straightforward conversion, kept as a model to test the real one against: a stack of
// strings, each the prefix form of one sub-expression, copied whole at every operator. Its time
// grows with the square of the length, so it suits short and medium inputs only.

#include <cstddef>
#include <optional>
#include <stack>
#include <string>
#include <string_view>

struct model_outcome {
    std::optional<std::string> prefix;  // set when the expression is well formed
    std::size_t fault_position = 0;     // else the first operator short of operands, from 1;
                                        // 0 for an empty expression
    std::size_t expressions = 0;        // when well formed, the complete sub-expressions it
                                        // leaves: the converted last one and the surplus
};

// The message convert_to_prefix gives for an operator short of operands.
inline std::string malformed_message(char op, std::size_t position) {
    return "malformed expression: operator '" + std::string(1, op) + "' at position " +
           std::to_string(position) + " has fewer than two operands";
}

inline model_outcome convert_with_string_stack(const std::string& postfix_expr) {
    constexpr std::string_view operators = "+-*/^";
    std::stack<std::string> s;
    const std::size_t length = postfix_expr.size();
    for (std::size_t i = 0; i < length; ++i) {
        const char symbol = postfix_expr[i];
        if (operators.find(symbol) != std::string_view::npos) {
            if (s.size() < 2) {
                return {std::nullopt, i + 1};
            }
            const std::string op1 = s.top();
            s.pop();
            const std::string op2 = s.top();
            s.pop();
            std::string temp = std::string(1, symbol) + op2;
            temp += op1;
            s.push(temp);
        } else {
            const std::string operand(1, symbol);
            s.push(operand);
        }
    }
    if (s.empty()) {
        return {std::nullopt, 0};
    }
    return {s.top(), 0, s.size()};
}
