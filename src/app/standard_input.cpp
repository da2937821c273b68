// SPDX-License-Identifier: MIT

#include "standard_input.hpp"

#include <memory>
#include <streambuf>

#include "descriptor.hpp"
#include "descriptor_buffer.hpp"

namespace postfix_to_prefix {

// Puts descriptors 0 and 1 behind stream buffers that the caller owns, setting up the input before
// anything reads it.
std::unique_ptr<std::streambuf> make_standard_input_buffer() {
    constexpr int standard_input = 0;
    // Without this, Windows text mode would turn CR LF into LF in a file or pipe.
    read_bytes_as_they_are(standard_input);
    widen_pipe(standard_input);
    return std::make_unique<descriptor_buffer>(standard_input);
}

std::unique_ptr<std::streambuf> make_standard_output_buffer() {
    constexpr int standard_output = 1;
    return std::make_unique<descriptor_output_buffer>(standard_output);
}

}  // namespace postfix_to_prefix
