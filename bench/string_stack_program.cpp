// SPDX-License-Identifier: MIT
// The program as first described, before the linear-time conversion: the default stream set-up
// and the stack-of-strings conversion that copies whole strings at every operator. Malformed
// input, which it cannot convert, prints nothing. Kept to time the program against.

#include <iostream>
#include <string>

#include "string_stack_model.hpp"

int main() {
    std::cout << "Enter the postfix expression: ";
    std::string postfix_expr;
    std::cin >> postfix_expr;
    const model_outcome prefix_expr = convert_with_string_stack(postfix_expr);
    if (!prefix_expr.prefix) {
        return 1;
    }
    std::cout << "Prefix expression: " << *prefix_expr.prefix << std::endl;
    return 0;
}
