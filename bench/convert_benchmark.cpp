// SPDX-License-Identifier: MIT
// Throughput of convert_to_prefix on every shape of expression that the tests know from 1 KiB to
// 64 MiB, with the expression passed by const& and by && (converted in its own buffer); of each of
// the library's scans on its own: the byte scan alone, on one stack as long as the expression
// (byte_scan), the driver with every region by the byte scan, as the library converts without a
// vector kernel (bytes_in_regions), and the driver taking every region by a kernel, with the
// processor's fastest kernel (fastest_kernel) and with the generic one (generic_kernel), and the
// driver taking every region by each chain scan that the processor runs (chain_scan, the fastest
// first, chain_scan_second the other); of the reference scan that the tests hold the scans to
// (reference_scan); of compact_operators, the stack of spilled operators (spilled_operators); of
// the stack-of-strings model, whose time grows with the square of the length, up to 256 KiB; and of
// try_convert_to_prefix on short expressions, converted and rejected, beside convert_to_prefix's
// rejection thrown and caught.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/compact_operators.hpp"
#include "expression_shapes.hpp"
#include "oracles.hpp"
#include "postfix_to_prefix.hpp"
#include "scans/scan_choice.hpp"
#include "scans/scan_state.hpp"
#include "scans/scans.hpp"
#include "string_stack_model.hpp"

namespace {

constexpr std::size_t kib = 1024;

// Times `convert` on the expression of the named shape, as long as the benchmark's argument.
template <typename Convert>
void time_conversion(benchmark::State& state, const std::string& shape, const Convert& convert) {
    const std::string postfix_expr =
        expression_of_shape(shape, static_cast<std::size_t>(state.range(0))).value();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
        auto result = convert(postfix_expr);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(postfix_expr.size()));
}

void conversion(benchmark::State& state, const std::string& shape) {
    time_conversion(state, shape, [](const std::string& postfix_expr) {
        return postfix_to_prefix::convert_to_prefix(postfix_expr);
    });
}

// Each iteration passes a fresh copy of the expression by &&, so that it too makes one buffer as
// long as the expression, as the const& overload does for its result.
void conversion_in_place(benchmark::State& state, const std::string& shape) {
    time_conversion(state, shape, [](const std::string& postfix_expr) {
        std::string moved = postfix_expr;
        return postfix_to_prefix::convert_to_prefix(std::move(moved));
    });
}

// One of the library's scans, into a fresh buffer made as the const& overload makes its result.
template <typename Scan>
std::string scanned(const Scan& scan, const std::string& postfix_expr) {
    std::string prefix(postfix_expr.size(), '\0');
    static_cast<void>(
        scan(postfix_expr.data(), postfix_expr.size(), prefix.data() + prefix.size()));
    return prefix;
}

// The byte scan that the library ships, alone: the whole expression in one call, on a stack as
// long as the expression, with no driver around it.
void byte_scan(benchmark::State& state, const std::string& shape) {
    time_conversion(state, shape, [](const std::string& postfix_expr) {
        return scanned(
            [](const char* input, std::size_t length, char* result_end) {
                const auto stack = postfix_to_prefix::detail::make_stack(length);
                postfix_to_prefix::detail::scan_state scan =
                    postfix_to_prefix::detail::start_scan(input, length, result_end, stack.get());
                return postfix_to_prefix::detail::scan_bytes(scan, 0);
            },
            postfix_expr);
    });
}

// The reference scan, a byte at a time with the one-symbol step, which the tests hold every scan
// to.
void reference_scan(benchmark::State& state, const std::string& shape) {
    time_conversion(state, shape, [](const std::string& postfix_expr) {
        return scanned(postfix_to_prefix::detail::reference_scan, postfix_expr);
    });
}

// The driver with every region by the byte scan, as the library converts where there is no
// vector kernel: the byte scan with the window and compact_operators.
void bytes_in_regions(benchmark::State& state, const std::string& shape) {
    time_conversion(state, shape, [](const std::string& postfix_expr) {
        return scanned(postfix_to_prefix::detail::convert_by_bytes, postfix_expr);
    });
}

// The driver with a kernel, every region by the kernel.
void every_region_by_kernel(benchmark::State& state, const std::string& shape,
                            const postfix_to_prefix::detail::named_scan& kernel) {
    state.SetLabel(std::string(kernel.name));
    time_conversion(state, shape, [&kernel](const std::string& postfix_expr) {
        return scanned(
            [&kernel](const char* input, std::size_t length, char* result_end) {
                return postfix_to_prefix::detail::convert_by_kernel(
                    kernel.scan, input, length, result_end,
                    postfix_to_prefix::detail::region_policy::every_region);
            },
            postfix_expr);
    });
}

// With the processor's fastest kernel, the one that the library runs (fastest_scans().blocks:
// "avx512" where the processor has AVX-512 VBMI2), or the generic one where the build has no
// vector kernel: its name is the benchmark's label. Never the 64-byte kernel's portable copy,
// which is the tests' alone.
void fastest_kernel(benchmark::State& state, const std::string& shape) {
    const std::vector<postfix_to_prefix::detail::named_scan> kernels =
        postfix_to_prefix::detail::kernels_to_check();
    const postfix_to_prefix::detail::scan_function library_kernel =
        postfix_to_prefix::detail::fastest_scans().blocks;
    const auto in_library = std::find_if(
        kernels.begin(), kernels.end(),
        [library_kernel](const auto& kernel) { return kernel.scan == library_kernel; });
    every_region_by_kernel(state, shape,
                           in_library != kernels.end() ? *in_library : kernels.back());
}

// With the generic kernel, the block kernel in plain C++.
void generic_kernel(benchmark::State& state, const std::string& shape) {
    every_region_by_kernel(state, shape, postfix_to_prefix::detail::kernels_to_check().back());
}

// The driver with every region by a chain scan: the `index`-th of those the processor runs, the
// fastest first, its name the benchmark's label; skipped where there is no such scan.
void chain_scan_by_index(benchmark::State& state, const std::string& shape, std::size_t index) {
    const std::vector<postfix_to_prefix::detail::named_scan> chains =
        postfix_to_prefix::detail::chain_scans_to_check();
    if (index >= chains.size()) {
        state.SkipWithError("this build or processor has no such chain scan");
        return;
    }
    const postfix_to_prefix::detail::named_scan chain = chains[index];
    state.SetLabel(std::string(chain.name));
    time_conversion(state, shape, [&chain](const std::string& postfix_expr) {
        return scanned(
            [&chain](const char* input, std::size_t length, char* result_end) {
                return postfix_to_prefix::detail::convert_by_chain_scan(
                    chain.scan, input, length, result_end,
                    postfix_to_prefix::detail::region_policy::every_region);
            },
            postfix_expr);
    });
}

void chain_scan(benchmark::State& state, const std::string& shape) {
    chain_scan_by_index(state, shape, 0);
}

void chain_scan_second(benchmark::State& state, const std::string& shape) {
    chain_scan_by_index(state, shape, 1);
}

void string_stack_model(benchmark::State& state, const std::string& shape) {
    time_conversion(state, shape, [](const std::string& postfix_expr) {
        return convert_with_string_stack(postfix_expr);
    });
}

// compact_operators on its own: as many operators as the argument spilled from the window and
// refilled, 32 Ki at a time, of the order that the driver spills at once (all but 4 Ki of a window
// that holds over 48 Ki) and refills (up to 40 Ki), as a chain of one operator leaves them (all
// alike) and as a chain whose five operators take turns does (packed four bits each).
void spilled_operators(benchmark::State& state, bool operators_take_turns) {
    constexpr std::size_t spilled_at_once = 32 * kib;
    std::vector<std::uint8_t> window(spilled_at_once);
    for (std::size_t i = 0; i < window.size(); ++i) {
        window[i] = static_cast<std::uint8_t>(
            operators_take_turns ? cycling_symbol(all_operators, i) : all_operators[0]);
    }
    const auto entries = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
        postfix_to_prefix::detail::compact_operators spilled;
        for (std::size_t done = 0; done < entries; done += spilled_at_once) {
            spilled.push(window.data(), spilled_at_once);
        }
        for (std::size_t done = 0; done < entries; done += spilled_at_once) {
            spilled.pop(window.data(), spilled_at_once);
        }
        benchmark::DoNotOptimize(window.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries));
}

}  // namespace

BENCHMARK_CAPTURE(spilled_operators, alike, false)
    ->Arg(16 * kib * kib)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(spilled_operators, taking_turns, true)
    ->Arg(16 * kib * kib)
    ->Unit(benchmark::kMillisecond);

// For each shape: both std::string overloads of the conversion and each scan and kernel up to
// 64 MiB, the model up to 256 KiB, past which one of its conversions takes minutes.
#define SHAPE_BENCHMARKS(id, shape)                   \
    BENCHMARK_CAPTURE(conversion, id, shape)          \
        ->RangeMultiplier(4)                          \
        ->Range(kib, 64 * kib * kib)                  \
        ->Unit(benchmark::kMicrosecond);              \
    BENCHMARK_CAPTURE(conversion_in_place, id, shape) \
        ->RangeMultiplier(4)                          \
        ->Range(kib, 64 * kib * kib)                  \
        ->Unit(benchmark::kMicrosecond);              \
    BENCHMARK_CAPTURE(byte_scan, id, shape)           \
        ->RangeMultiplier(4)                          \
        ->Range(kib, 64 * kib * kib)                  \
        ->Unit(benchmark::kMicrosecond);              \
    BENCHMARK_CAPTURE(reference_scan, id, shape)      \
        ->RangeMultiplier(4)                          \
        ->Range(kib, 64 * kib * kib)                  \
        ->Unit(benchmark::kMicrosecond);              \
    BENCHMARK_CAPTURE(bytes_in_regions, id, shape)    \
        ->RangeMultiplier(4)                          \
        ->Range(kib, 64 * kib * kib)                  \
        ->Unit(benchmark::kMicrosecond);              \
    BENCHMARK_CAPTURE(fastest_kernel, id, shape)      \
        ->RangeMultiplier(4)                          \
        ->Range(kib, 64 * kib * kib)                  \
        ->Unit(benchmark::kMicrosecond);              \
    BENCHMARK_CAPTURE(generic_kernel, id, shape)      \
        ->RangeMultiplier(4)                          \
        ->Range(kib, 64 * kib * kib)                  \
        ->Unit(benchmark::kMicrosecond);              \
    BENCHMARK_CAPTURE(chain_scan, id, shape)          \
        ->RangeMultiplier(4)                          \
        ->Range(kib, 64 * kib * kib)                  \
        ->Unit(benchmark::kMicrosecond);              \
    BENCHMARK_CAPTURE(chain_scan_second, id, shape)   \
        ->RangeMultiplier(4)                          \
        ->Range(kib, 64 * kib * kib)                  \
        ->Unit(benchmark::kMicrosecond);              \
    BENCHMARK_CAPTURE(string_stack_model, id, shape)  \
        ->RangeMultiplier(4)                          \
        ->Range(kib, 256 * kib)                       \
        ->Unit(benchmark::kMicrosecond)

SHAPE_BENCHMARKS(left_deep, "left-deep");
SHAPE_BENCHMARKS(right_deep, "right-deep");
SHAPE_BENCHMARKS(balanced, "balanced");
SHAPE_BENCHMARKS(random, "random");
SHAPE_BENCHMARKS(left_deep_plus, "left-deep-plus");
SHAPE_BENCHMARKS(right_deep_plus, "right-deep-plus");
SHAPE_BENCHMARKS(mixed, "mixed");
SHAPE_BENCHMARKS(tree_into_chain, "tree-into-chain");
SHAPE_BENCHMARKS(chain_into_tree, "chain-into-tree");

// try_convert_to_prefix on short expressions, rejected and converted: a rejection takes no
// exception, and so costs about what a conversion does. Beside them, the same rejection by
// convert_to_prefix, thrown and caught.
namespace {

void try_conversion(benchmark::State& state, const char* postfix_expr) {
    const std::string expression = postfix_expr;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
        auto result = postfix_to_prefix::try_convert_to_prefix(expression);
        benchmark::DoNotOptimize(result);
    }
}

void thrown_rejection(benchmark::State& state, const char* postfix_expr) {
    const std::string expression = postfix_expr;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
        try {
            auto result = postfix_to_prefix::convert_to_prefix(expression);
            benchmark::DoNotOptimize(result);
        } catch (const postfix_to_prefix::malformed_expression& error) {
            benchmark::DoNotOptimize(error.position());
        }
    }
}

}  // namespace

BENCHMARK_CAPTURE(try_conversion, converted, "ab+c*");
BENCHMARK_CAPTURE(try_conversion, rejected, "ab+-");
BENCHMARK_CAPTURE(thrown_rejection, rejected, "ab+-");

BENCHMARK_MAIN();
