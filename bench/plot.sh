#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the conversion benchmark optimized (Release) in $BUILD_DIR (build-bench by default), runs
# every benchmark of it, and plots the time of one conversion against expression size for each of
# the four shapes, for both std::string overloads of convert_to_prefix and for the stack-of-strings
# model. The table of every benchmark, the scans and compact_operators included, goes to
# docs/conversion_benchmark.csv, the plot to docs/conversion_time.svg. Needs CMake, a C++ compiler,
# Google Benchmark (Debian: libbenchmark-dev) and gnuplot (Debian: gnuplot-nox); it checks for them
# before it starts. With --plot-only it redraws the plot from the CSV file already there. The times
# are absolute: they mean something only from a machine kept quiet for the run.
#
# Each output is written to a temporary file and renamed into place only when complete, so a
# failure leaves the files already there as they were. The CSV file keeps the benchmark's table
# only, without the context lines that name this machine's paths and load.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
docs=$root/docs
plot_only=false
[[ ${1:-} == --plot-only ]] && plot_only=true

missing=()
command -v gnuplot >/dev/null || missing+=("gnuplot (Debian: gnuplot-nox)")
if ! $plot_only; then
    command -v cmake >/dev/null || missing+=("cmake (Debian: cmake)")
    command -v c++ >/dev/null || missing+=("a C++ compiler (Debian: g++)")
fi
if ((${#missing[@]} > 0)); then
    printf 'plot.sh needs %s\n' "${missing[@]}" >&2
    exit 1
fi

# Scratch files in a temporary folder; the outputs are staged beside their final names, so that
# the rename that puts each one in place stays on one file system and is atomic.
work=$(mktemp -d)
staged_csv=$(mktemp "$docs/.conversion_benchmark.csv.XXXXXX")
staged_svg=$(mktemp "$docs/.conversion_time.svg.XXXXXX")
trap 'rm -rf "$work" "$staged_csv" "$staged_svg"' EXIT

if ! $plot_only; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    benchmark_dir=$(sed -n 's/^benchmark_DIR:PATH=//p' "$build/CMakeCache.txt")
    if [[ -z $benchmark_dir || $benchmark_dir == *NOTFOUND ]]; then
        echo "plot.sh needs Google Benchmark (Debian: libbenchmark-dev)" >&2
        exit 1
    fi
    cmake --build "$build" -j2 --target convert_benchmark >/dev/null
    "$build/bench/convert_benchmark" --benchmark_min_time=0.2 \
        --benchmark_out="$work/raw.csv" --benchmark_out_format=csv
    # From the header line on: the table, without the machine's context.
    sed -n '/^name,/,$p' "$work/raw.csv" >"$staged_csv"
    if [[ ! -s $staged_csv ]]; then
        echo "plot.sh: the benchmark wrote no table" >&2
        exit 1
    fi
    csv=$staged_csv
else
    csv=$docs/conversion_benchmark.csv
fi

# One data file per series: size in bytes, seconds per conversion.
awk -F, -v dir="$work" 'NR > 1 && $1 ~ /^"/ {
    name = $1; gsub(/"/, "", name)
    n = split(name, part, "/")
    scale = ($5 == "us") ? 1e-6 : ($5 == "ms") ? 1e-3 : ($5 == "ns") ? 1e-9 : 1
    print part[3], $3 * scale > (dir "/" part[1] "-" part[2] ".dat")
}' "$csv"

# One colour per shape; solid lines for the const& overload, dotted for the && overload, which
# converts in the expression's own buffer, dashed for the stack-of-strings model.
plots=()
colour=1
for shape in left_deep right_deep balanced random; do
    name=${shape/_/-}
    plots+=("'$work/conversion-$shape.dat' using 1:2 with linespoints lw 2 lc $colour dt 1 pt 7 title 'convert\\_to\\_prefix, $name'")
    plots+=("'$work/conversion_in_place-$shape.dat' using 1:2 with linespoints lw 2 lc $colour dt 3 pt 4 title 'in its own buffer, $name'")
    plots+=("'$work/string_stack_model-$shape.dat' using 1:2 with linespoints lw 2 lc $colour dt 2 pt 6 title 'stack of strings, $name'")
    colour=$((colour + 1))
done
gnuplot <<GNUPLOT
set terminal svg size 960,600 dynamic enhanced font "sans,13"
set output "$staged_svg"
set title "Time of one conversion against expression size"
set logscale xy
set xtics ("1 KiB" 1024, "16 KiB" 16384, "256 KiB" 262144, "4 MiB" 4194304, "64 MiB" 67108864)
set format y "10^{%L}"
set xlabel "expression size"
set ylabel "seconds"
set key outside right top
set grid
plot $(IFS=,; echo "${plots[*]}")
GNUPLOT

chmod 644 "$staged_csv" "$staged_svg"  # mktemp makes them private
if ! $plot_only; then
    mv "$staged_csv" "$docs/conversion_benchmark.csv"
fi
mv "$staged_svg" "$docs/conversion_time.svg"
echo "wrote docs/conversion_benchmark.csv and docs/conversion_time.svg"
