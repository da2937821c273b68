// SPDX-License-Identifier: MIT
// libFuzzer target: compact_operators, the stack of spilled operators, against a plain one, on
// pushes and pops that the input spells out, two bytes for each: what to do, and how many entries.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "driver/compact_operators.hpp"
#include "scans/scan_state.hpp"

namespace {

// The ten entries a stack can hold: each operator, marked or not.
constexpr std::array<std::uint8_t, 10> entries = {
    '+', '-', '*', '/', '^', '+' | 0x80, '-' | 0x80, '*' | 0x80, '/' | 0x80, '^' | 0x80};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    postfix_to_prefix::detail::compact_operators stack;
    std::vector<std::uint8_t> model;
    for (std::size_t at = 0; at + 1 < size; at += 2) {
        const std::uint8_t what = data[at];
        const std::size_t count = std::size_t{data[at + 1]} * (1U + (what >> 6U));
        if ((what & 3U) == 0) {
            const std::size_t taken = std::min(count, model.size());
            std::vector<std::uint8_t> popped(taken);
            stack.pop(popped.data(), taken);
            if (!std::equal(popped.begin(), popped.end(),
                            model.end() - static_cast<std::ptrdiff_t>(taken))) {
                std::abort();
            }
            model.resize(model.size() - taken);
            continue;
        }
        // 1: all one entry; 2: entries in turn; 3: seven alike at a time, in turn.
        std::vector<std::uint8_t> pushed(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t which = (what & 3U) == 1   ? what
                                      : (what & 3U) == 2 ? what + i
                                                         : what + i / 7;
            pushed[i] = entries[which % entries.size()];
        }
        stack.push(pushed.data(), pushed.size());
        model.insert(model.end(), pushed.begin(), pushed.end());
        if (stack.size() != model.size()) {
            std::abort();
        }
    }
    return 0;
}
