// SPDX-License-Identifier: MIT

#include <memory>
#include <streambuf>

#include "standard_input.hpp"

namespace postfix_to_prefix {

// Both functions return null, which main tests before each rdbuf call, so no buffer is swapped in
// or restored.
std::unique_ptr<std::streambuf> make_standard_input_buffer() { return nullptr; }

std::unique_ptr<std::streambuf> make_standard_output_buffer() { return nullptr; }

}  // namespace postfix_to_prefix
