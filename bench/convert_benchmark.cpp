// Throughput of convert_to_prefix on four shapes of expression from 1 KiB to 64 MiB, and of the
// stack-of-strings model, whose time grows with the square of the length, up to 256 KiB.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "expression_shapes.hpp"
#include "postfix_to_prefix.hpp"
#include "string_stack_model.hpp"

namespace {

constexpr std::size_t kib = 1024;

std::string make_shape(const std::string& shape, std::size_t bytes) {
    const std::size_t operator_count = (bytes - 1) / 2;
    if (shape == "left_deep") {
        return left_deep_chain(operator_count);
    }
    if (shape == "right_deep") {
        return right_deep_chain(operator_count);
    }
    if (shape == "balanced") {
        return balanced_tree(operator_count);
    }
    std::mt19937_64 engine(bytes);
    return random_tree(engine, operator_count);
}

void conversion(benchmark::State& state, const std::string& shape) {
    const std::string postfix_expr = make_shape(shape, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
        std::string prefix_expr = convert_to_prefix(postfix_expr);
        benchmark::DoNotOptimize(prefix_expr);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(postfix_expr.size()));
}

void string_stack_model(benchmark::State& state, const std::string& shape) {
    const std::string postfix_expr = make_shape(shape, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
        model_outcome outcome = convert_with_string_stack(postfix_expr);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(postfix_expr.size()));
}

}  // namespace

// For each shape: the conversion up to 64 MiB, and the model up to 256 KiB, past which one of
// its runs takes minutes.
#define SHAPE_BENCHMARKS(shape)                          \
    BENCHMARK_CAPTURE(conversion, shape, #shape)         \
        ->RangeMultiplier(4)                             \
        ->Range(kib, 64 * kib * kib)                     \
        ->Unit(benchmark::kMicrosecond);                 \
    BENCHMARK_CAPTURE(string_stack_model, shape, #shape) \
        ->RangeMultiplier(4)                             \
        ->Range(kib, 256 * kib)                          \
        ->Unit(benchmark::kMicrosecond)

SHAPE_BENCHMARKS(left_deep);
SHAPE_BENCHMARKS(right_deep);
SHAPE_BENCHMARKS(balanced);
SHAPE_BENCHMARKS(random);

BENCHMARK_MAIN();
