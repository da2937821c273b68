// SPDX-License-Identifier: MIT

#include "prefix_lines.hpp"

#include <postfix_to_prefix.hpp>
#include <stdexcept>
#include <string_view>

// The expression is only viewed: an argument of main is converted without a copy.
bool write_prefix_line(std::string_view postfix, std::ostream& out) {
    try {
        out << postfix_to_prefix::convert_to_prefix(postfix) << '\n';
        return true;
    } catch (const std::invalid_argument& error) {
        out << postfix << ": " << error.what() << '\n';
        return false;
    }
}
