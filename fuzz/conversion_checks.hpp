// SPDX-License-Identifier: MIT

#pragma once

// What both conversion fuzzers check: both std::string overloads of convert_to_prefix (the
// expression passed by const&, and by && to be converted in its own buffer), the four overloads of
// try_convert_to_prefix, the reference scan, the driver with every region by bytes, the driver
// with each kernel that the processor runs taking every region, and the driver with each chain
// scan, every region by it and in turn with a kernel and bytes, each against a model's outcome: the
// same prefix form for a well-formed expression (and, from try_convert_to_prefix, the same count of
// surplus expressions), and for a malformed one the same error, naming the same operator and
// position. try_convert_to_prefix is held to convert_to_prefix as well: the same prefix form, or
// the exception's kind of error, message, position and operator. And the linear model, for long
// expressions, linear in their length, which fuzz_convert checks against the stack-of-strings
// model.

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expression_shapes.hpp"
#include "oracles.hpp"
#include "postfix_to_prefix.hpp"
#include "string_stack_model.hpp"

// The longest expression that the driver is checked on with every block kernel; past it, with
// the first alone (see check_everything).
inline constexpr std::size_t longest_for_every_kernel = 8192;

// The linear model, a conversion of its own that shares nothing with the library's. Front to back,
// the start of every complete sub-expression, found with a stack of those on hand; then the last
// one written from those starts in prefix order, with a stack of the ends of the sub-expressions
// still to write. It counts the complete sub-expressions too, the last and the surplus. Through
// pointers and a table: in the fuzzing build, a call of operator[] or of find for each byte is
// not inlined, and would cost several times the rest.
inline model_outcome convert_by_linear_model(const std::string& postfix_expr) {
    std::array<bool, 256> operator_table{};
    for (const char op : all_operators) {
        operator_table[static_cast<unsigned char>(op)] = true;
    }
    const auto is_operator_symbol = [&operator_table](char symbol) {
        return operator_table[static_cast<unsigned char>(symbol)];
    };
    const std::size_t length = postfix_expr.size();
    const char* const symbols = postfix_expr.data();
    std::vector<std::size_t> starts(length);  // of the sub-expression that ends at each byte
    std::vector<std::size_t> stack(length);   // the starts of the complete ones on hand
    std::size_t* const start = starts.data();
    std::size_t* const on_hand = stack.data();
    std::size_t on_hand_count = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (!is_operator_symbol(symbols[i])) {
            start[i] = i;
        } else if (on_hand_count < 2) {
            return {std::nullopt, i + 1};
        } else {
            on_hand_count -= 2;  // the right-hand operand, then the left-hand one, which starts it
            start[i] = on_hand[on_hand_count];
        }
        on_hand[on_hand_count++] = start[i];
    }
    if (on_hand_count == 0) {
        return {std::nullopt, 0};
    }
    const std::size_t expressions = on_hand_count;  // the last one, and the surplus before it
    std::string prefix(length - on_hand[on_hand_count - 1], '\0');
    std::size_t* const ends = on_hand;  // its room no longer needed, and enough for every end
    ends[0] = length - 1;
    std::size_t ends_count = 1;
    char* const written = prefix.data();
    for (std::size_t at = 0; at < prefix.size(); ++at) {
        const std::size_t end = ends[--ends_count];
        written[at] = symbols[end];
        if (is_operator_symbol(symbols[end])) {
            ends[ends_count++] = end - 1;             // the right-hand operand, written second
            ends[ends_count++] = start[end - 1] - 1;  // the left-hand one, first
        }
    }
    return {std::move(prefix), 0, expressions};
}

inline std::string expected_error(const std::string& postfix_expr, std::size_t fault_position) {
    if (fault_position == 0) {
        return "empty expression";
    }
    return malformed_message(postfix_expr[fault_position - 1], fault_position);
}

// What convert_to_prefix gives for an expression: its prefix form, or what its exception says.
struct thrown_outcome {
    std::optional<std::string> prefix;
    postfix_to_prefix::conversion_error error = postfix_to_prefix::conversion_error::none;
    std::string message;
    std::size_t position = 0;
    char symbol = '\0';
};

// The conversion's answer against the model's: the same prefix form, or the same error, with
// the operator and the position that it names also as position() and symbol(). Returns what it
// gave, for try_convert_to_prefix to be held to.
template <typename Conversion>
thrown_outcome check_conversion(const std::string& postfix_expr, const model_outcome& expected,
                                const Conversion& convert) {
    try {
        std::string prefix_expr = convert();
        if (!expected.prefix || prefix_expr != *expected.prefix) {
            __builtin_trap();
        }
        return {std::move(prefix_expr), postfix_to_prefix::conversion_error::none, "", 0, '\0'};
    } catch (const postfix_to_prefix::malformed_expression& error) {
        const std::size_t position = expected.fault_position;
        const char symbol = position == 0 ? '\0' : postfix_expr[position - 1];
        if (expected.prefix || error.what() != expected_error(postfix_expr, position) ||
            error.position() != position || error.symbol() != symbol) {
            __builtin_trap();
        }
        return {std::nullopt, error.error(), error.what(), error.position(), error.symbol()};
    } catch (const std::invalid_argument&) {
        __builtin_trap();  // every input error is a malformed_expression
    }
}

// One overload's result of try_convert_to_prefix against the model's outcome, every field of it,
// and against convert_to_prefix's.
inline void check_try_result(const std::string& postfix_expr, const model_outcome& expected,
                             const thrown_outcome& thrown,
                             const postfix_to_prefix::conversion_result& result) {
    using postfix_to_prefix::conversion_error;
    bool agrees = false;
    if (expected.prefix) {
        agrees = result && result.prefix() == *expected.prefix &&
                 result.surplus() == expected.expressions - 1 && result.position() == 0 &&
                 result.symbol() == '\0' && result.error() == conversion_error::none &&
                 result.message().empty() && thrown.prefix == result.prefix();
    } else {
        const std::size_t position = expected.fault_position;
        const char symbol = position == 0 ? '\0' : postfix_expr[position - 1];
        const conversion_error error =
            position == 0 ? conversion_error::empty_expression : conversion_error::missing_operand;
        agrees = !result && result.prefix().empty() && result.surplus() == 0 &&
                 result.position() == position && result.symbol() == symbol &&
                 result.error() == error &&
                 result.message() == expected_error(postfix_expr, position) && !thrown.prefix &&
                 thrown.error == error && thrown.message == result.message() &&
                 thrown.position == position && thrown.symbol == symbol;
    }
    if (!agrees) {
        __builtin_trap();
    }
}

// Every overload of try_convert_to_prefix (the C string overload where the expression has no NUL
// byte), against the model and against what convert_to_prefix gave. Past
// longest_for_every_kernel, by const& and by && alone: the view and the C string overloads convert
// as the overload by const& does, and long expressions would spend most of their time in them.
inline void check_try_conversions(const std::string& postfix_expr, const model_outcome& expected,
                                  const thrown_outcome& thrown) {
    check_try_result(postfix_expr, expected, thrown,
                     postfix_to_prefix::try_convert_to_prefix(postfix_expr));
    std::string moved = postfix_expr;
    check_try_result(postfix_expr, expected, thrown,
                     postfix_to_prefix::try_convert_to_prefix(std::move(moved)));
    if (postfix_expr.size() > longest_for_every_kernel) {
        return;
    }
    check_try_result(postfix_expr, expected, thrown,
                     postfix_to_prefix::try_convert_to_prefix(std::string_view(postfix_expr)));
    if (postfix_expr.find('\0') == std::string::npos) {
        check_try_result(postfix_expr, expected, thrown,
                         postfix_to_prefix::try_convert_to_prefix(postfix_expr.c_str()));
    }
}

// A scan's answer against the model's: where the scan finds a last complete sub-expression, its
// prefix form is the model's answer, unless the model found an operator short of operands in the
// surplus in front of it; where the scan comes to the end of the input, the model found one too.
template <typename Scan>
void check_scan(const std::string& postfix_expr, const model_outcome& expected, const Scan& scan) {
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

// Both std::string overloads of the conversion and every scan against the model's outcome.
inline void check_everything(const std::string& postfix_expr, const model_outcome& expected) {
    const thrown_outcome thrown = check_conversion(
        postfix_expr, expected, [&] { return postfix_to_prefix::convert_to_prefix(postfix_expr); });
    static_cast<void>(check_conversion(postfix_expr, expected, [&] {
        std::string moved = postfix_expr;
        return postfix_to_prefix::convert_to_prefix(std::move(moved));
    }));
    check_try_conversions(postfix_expr, expected, thrown);
    check_scan(postfix_expr, expected, postfix_to_prefix::detail::reference_scan);
    check_scan(postfix_expr, expected, postfix_to_prefix::detail::convert_by_bytes);
    // Past longest_for_every_kernel, the first kernel alone. The 4-byte kernels share their loop
    // and the driver, which is what long expressions reach, and differ only in their vector
    // operations, which short ones check; the kernel in plain C++ would take as long as all the
    // rest. The 64-byte kernel has a loop of its own: its native copy, where the processor has
    // it, is the first; its portable copy, a few hundred times as slow in the fuzzers' build,
    // takes the short expressions alone.
    std::vector<postfix_to_prefix::detail::named_scan> kernels =
        postfix_to_prefix::detail::kernels_to_check();
    if (postfix_expr.size() > longest_for_every_kernel) {
        kernels.resize(1);
    }
    for (const postfix_to_prefix::detail::named_scan& kernel : kernels) {
        check_scan(postfix_expr, expected,
                   [&kernel](const char* input, std::size_t length, char* result_end) {
                       return postfix_to_prefix::detail::convert_by_kernel(
                           kernel.scan, input, length, result_end,
                           postfix_to_prefix::detail::region_policy::every_region);
                   });
    }
    // Each chain scan, fast on every input, on every region, and in turn with the first kernel and
    // the byte scan.
    for (const postfix_to_prefix::detail::named_scan& chain :
         postfix_to_prefix::detail::chain_scans_to_check()) {
        for (const postfix_to_prefix::detail::region_policy policy :
             {postfix_to_prefix::detail::region_policy::every_region,
              postfix_to_prefix::detail::region_policy::in_turn}) {
            check_scan(postfix_expr, expected,
                       [&chain, policy](const char* input, std::size_t length, char* result_end) {
                           return postfix_to_prefix::detail::convert_by_chain_scan(
                               chain.scan, input, length, result_end, policy);
                       });
        }
    }
}
