// SPDX-License-Identifier: MIT

#pragma once

#include <ostream>
#include <string_view>

// Writes the prefix form of `postfix` and a line end to `out`, or the expression and the reason it
// has none; returns whether it had one.
bool write_prefix_line(std::string_view postfix, std::ostream& out);
