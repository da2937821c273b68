// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to both forms of convert_to_prefix (the expression lent, and handed over
// to be converted in its own buffer) and checks every answer against the stack-of-strings model:
// the same prefix form for a well-formed expression, and for a malformed one the same error,
// naming the same operator and position.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "postfix_to_prefix.hpp"
#include "string_stack_model.hpp"

namespace {

// The model's time grows with the square of the length; longer inputs add little.
constexpr std::size_t longest_input = 8192;

std::string expected_error(const std::string& postfix_expr, std::size_t fault_position) {
    if (fault_position == 0) {
        return "empty expression";
    }
    return malformed_message(postfix_expr[fault_position - 1], fault_position);
}

template <typename Conversion>
void check_against_model(const std::string& postfix_expr, const model_outcome& expected,
                         const Conversion& convert) {
    try {
        const std::string prefix_expr = convert();
        if (!expected.prefix || prefix_expr != *expected.prefix) {
            __builtin_trap();
        }
    } catch (const std::invalid_argument& error) {
        if (expected.prefix ||
            error.what() != expected_error(postfix_expr, expected.fault_position)) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > longest_input) {
        return -1;  // not added to the corpus
    }
    const std::string postfix_expr(data, data + size);
    const model_outcome expected = convert_with_string_stack(postfix_expr);
    check_against_model(postfix_expr, expected,
                        [&] { return postfix_to_prefix::convert_to_prefix(postfix_expr); });
    check_against_model(postfix_expr, expected, [&] {
        std::string handed_over = postfix_expr;
        return postfix_to_prefix::convert_to_prefix(std::move(handed_over));
    });
    return 0;
}
