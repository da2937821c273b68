// SPDX-License-Identifier: MIT

#pragma once

#include <memory>
#include <streambuf>

namespace postfix_to_prefix {

// The buffer that the program reads standard input through, installed behind std::cin: a
// descriptor_buffer over the descriptor, which reads the same on every standard library and
// system. None in a portable build, which reads through std::cin's own buffer.
std::unique_ptr<std::streambuf> make_standard_input_buffer();

// The buffer that the program writes standard output through, installed behind std::cout: a
// descriptor_output_buffer, which waits on a non-blocking descriptor rather than failing. None in
// a portable build, which writes through std::cout's own buffer.
std::unique_ptr<std::streambuf> make_standard_output_buffer();

}  // namespace postfix_to_prefix
