// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes, at most 8 KiB of them, to both std::string overloads of convert_to_prefix,
// the four of try_convert_to_prefix and the library's scans, and checks every answer against the
// stack-of-strings model (see conversion_checks.hpp). Checks the linear model against the
// stack-of-strings model too, its count of complete expressions included: fuzz_convert_long, on
// expressions too long for the model, relies on it alone.

#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion_checks.hpp"
#include "string_stack_model.hpp"

namespace {

// The model's time grows with the square of the length, too slow past 8 KiB under the
// sanitizers, and longer inputs add little that fuzz_convert_long does not bring.
constexpr std::size_t longest_input = 8192;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > longest_input) {
        return -1;  // not added to the corpus
    }
    const std::string postfix_expr(data, data + size);
    const model_outcome expected = convert_with_string_stack(postfix_expr);
    if (const model_outcome linear = convert_by_linear_model(postfix_expr);
        linear.prefix != expected.prefix || linear.fault_position != expected.fault_position ||
        linear.expressions != expected.expressions) {
        __builtin_trap();
    }
    check_everything(postfix_expr, expected);
    return 0;
}
