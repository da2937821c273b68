// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to both forms of convert_to_prefix (the expression lent, and handed over
// to be converted in its own buffer) and checks every answer against the stack-of-strings model:
// the same prefix form for a well-formed expression, and for a malformed one the same error,
// naming the same operator and position. Checks the library's scans against the model too: the
// byte scan, and the block scan with every kernel that the processor runs, taking every region by
// blocks.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "postfix_to_prefix.hpp"
#include "scans.hpp"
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

// A scan's answer against the model's: where the scan finds a last complete sub-expression, its
// prefix form is the model's answer, unless the model found an operator short of operands in
// the surplus in front of it; where the scan runs out of input, the model found one too.
template <typename Scan>
void check_scan_against_model(const std::string& postfix_expr, const model_outcome& expected,
                              const Scan& scan) {
    std::string buffer(postfix_expr.size(), '\0');
    const std::optional<std::size_t> start =
        scan(postfix_expr.data(), postfix_expr.size(), buffer.data() + buffer.size());
    if (!start) {
        if (expected.prefix && !postfix_expr.empty()) {
            __builtin_trap();
        }
        return;
    }
    if (expected.prefix ? buffer.compare(*start, std::string::npos, *expected.prefix) != 0
                        : expected.fault_position > *start) {
        __builtin_trap();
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
    check_scan_against_model(postfix_expr, expected,
                             postfix_to_prefix::detail::convert_last_subexpression_by_bytes);
    for (const postfix_to_prefix::detail::block_kernel kernel :
         postfix_to_prefix::detail::available_kernels()) {
        check_scan_against_model(
            postfix_expr, expected,
            [kernel](const char* input, std::size_t length, char* result_end) {
                return postfix_to_prefix::detail::convert_last_subexpression_by_blocks(
                    kernel, input, length, result_end,
                    postfix_to_prefix::detail::region_policy::blocks);
            });
    }
    return 0;
}
