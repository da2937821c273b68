// SPDX-License-Identifier: MIT

#pragma once

#include <ostream>
#include <string>

// Writes the prefix form of `postfix` and a line end to `out`, or the expression and the reason it
// has none; returns whether it had one.
bool write_prefix_line(const std::string& postfix, std::ostream& out);
