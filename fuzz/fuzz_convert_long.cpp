// SPDX-License-Identifier: MIT
// Builds long expressions from small recipes (see build_expression) and feeds them to both
// overloads of convert_to_prefix taking a std::string, the four of try_convert_to_prefix and the
// library's scans, checking every answer against the linear model (see conversion_checks.hpp); the
// stack-of-strings model would take seconds. Only long expressions bring the conversion's driver
// what it is there for: many regions, some that suit bytes and some the kernel, in turn, and more
// operators on the stack than its window holds, spilled and refilled. A target apart from
// fuzz_convert, whose short inputs go many times as fast: fuzzed in one target, the long ones
// would take nearly all its time.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "conversion_checks.hpp"
#include "driver/region_driver.hpp"
#include "expression_shapes.hpp"

namespace {

using postfix_to_prefix::detail::region_length;

// What a recipe may build, 1 MiB: 64 regions, and room for a chain that keeps half a million
// operators on the stack, eight times what the window holds; still quick to check under the
// sanitizers.
constexpr std::size_t longest_built = 64 * region_length;
// What a recipe may do: enough actions to mix shapes, few enough that the copies stay cheap.
constexpr std::size_t longest_recipe = 32;

// A recipe's bytes, read in order; past their end, zeros.
class recipe_reader {
  public:
    explicit recipe_reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    [[nodiscard]] bool done() const { return at_ == bytes_.size(); }

    std::uint8_t next() { return done() ? 0 : bytes_[at_++]; }

    // Up to `count` bytes, as they are.
    std::string take(std::size_t count) {
        const std::span<const std::uint8_t> taken =
            bytes_.subspan(at_).first(std::min(count, bytes_.size() - at_));
        at_ += taken.size();
        return {taken.begin(), taken.end()};
    }

    // A count from two bytes: a multiple of 1, 256, 4096 or region_length, which the top two
    // bits of the first byte choose and its other six bits multiply, and a signed second byte
    // added, so that a change of one byte moves the count by one across a boundary.
    std::size_t count() {
        constexpr std::array<std::size_t, 4> units = {1, 256, 4096, region_length};
        const std::uint8_t scale = next();
        const std::size_t multiple = (scale & 63U) * units[scale >> 6U];
        const auto offset = static_cast<std::int8_t>(next());
        if (offset < 0) {
            return multiple - std::min(multiple, static_cast<std::size_t>(-offset));
        }
        return multiple + static_cast<std::size_t>(offset);
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// `count` bytes, cycling through `symbols`.
std::string cycled(std::string_view symbols, std::size_t count) {
    std::string bytes;
    bytes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes += cycling_symbol(symbols, i);
    }
    return bytes;
}

enum class action : std::uint8_t {
    left_chain,
    right_chain,
    balanced_tree,
    random_tree,
    wrap_left,
    wrap_right,
    join,
    operands,
    operators,
    splice,
    trim
};
constexpr unsigned action_kinds = static_cast<unsigned>(action::trim) + 1;

// Builds an expression from a recipe: actions of one byte each, most followed by a count (see
// recipe_reader::count). The byte's low four bits name the action, counted round the eleven
// actions; the next three its operators, 1 to 5 one of + - * / ^ alone and any other value all
// five in turn; the top bit puts what the action adds (or takes away) at the front of the
// expression rather than at its back. The actions:
// - left_chain, right_chain, balanced_tree, random_tree: a sub-expression of its own of that
//   shape with `count` operators (a random tree's shape from one more byte);
// - wrap_left: `count` operands each followed by an operator, so that at the back the
//   expression so far is the deepest left-hand operand of a left-deep chain;
// - wrap_right: `count` operands at the front and `count` operators at the back (whatever the
//   top bit), so that the expression so far is the deepest right-hand operand of a right-deep
//   chain;
// - join: one operator, that makes the last two sub-expressions one;
// - operands, operators: `count` of that kind in a row, to pop operators off the stack or to push
//   them;
// - splice: up to the next byte's value of the recipe's own bytes, as they are;
// - trim: `count` bytes removed, an operand short or an operator fewer.
// Read from the back, as the scans read, a left-deep chain leaves its operators on the stack with
// their right-hand operands done, to be completed at once by its first operand, and a right-deep
// one leaves them there undone, to be popped one at a time by its operands; either kind with more
// operators than the window holds has them spilled and refilled. Chains suit bytes, trees the
// kernel.
std::string build_expression(recipe_reader& recipe) {
    std::string expression;
    for (std::size_t actions = 0; actions < longest_recipe && !recipe.done(); ++actions) {
        const std::uint8_t what = recipe.next();
        const auto kind = static_cast<action>((what & 15U) % action_kinds);
        const unsigned operator_choice = (what >> 4U) & 7U;
        const std::string_view operators = operator_choice >= 1 && operator_choice <= 5
                                               ? all_operators.substr(operator_choice - 1, 1)
                                               : all_operators;
        const bool at_front = (what & 128U) != 0;
        // Every shape but operands or operators in a row takes about two bytes an operator.
        const std::size_t room = longest_built - std::min(longest_built, expression.size());
        std::string added;
        switch (kind) {
            case action::left_chain:
                added = left_deep_chain(std::min(recipe.count(), room / 2), operators);
                break;
            case action::right_chain:
                added = right_deep_chain(std::min(recipe.count(), room / 2), operators);
                break;
            case action::balanced_tree:
                added = balanced_tree(std::min(recipe.count(), room / 2));
                break;
            case action::random_tree: {
                const std::size_t operator_count = std::min(recipe.count(), room / 2);
                std::mt19937_64 engine(recipe.next());
                added = random_tree(engine, operator_count);
                break;
            }
            case action::wrap_left: {
                const std::size_t links = std::min(recipe.count(), room / 2);
                added.reserve(2 * links);
                for (std::size_t i = 0; i < links; ++i) {
                    added += cycling_symbol(letters, i);
                    added += cycling_symbol(operators, i);
                }
                break;
            }
            case action::wrap_right: {
                const std::size_t links = std::min(recipe.count(), room / 2);
                expression.insert(0, cycled(letters, links));
                expression += cycled(operators, links);
                continue;
            }
            case action::join:
                added = operators.substr(0, 1);
                break;
            case action::operands:
                added = cycled(letters, std::min(recipe.count(), room));
                break;
            case action::operators:
                added = cycled(operators, std::min(recipe.count(), room));
                break;
            case action::splice:
                added = recipe.take(recipe.next());
                break;
            case action::trim: {
                const std::size_t trimmed = std::min(recipe.count(), expression.size());
                expression.erase(at_front ? 0 : expression.size() - trimmed, trimmed);
                continue;
            }
        }
        if (at_front) {
            expression.insert(0, added);
        } else {
            expression += added;
        }
    }
    return expression;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    recipe_reader recipe(std::span<const std::uint8_t>(data, size));
    const std::string postfix_expr = build_expression(recipe);
    check_everything(postfix_expr, convert_by_linear_model(postfix_expr));
    return 0;
}
