#!/usr/bin/env bash
# Runs the conversion benchmark and plots its time against expression size for each shape, for
# convert_to_prefix and for the stack-of-strings model, into docs/conversion_benchmark.csv and
# docs/conversion_time.svg. Needs Google Benchmark (libbenchmark-dev) and gnuplot (gnuplot-nox).
# With --plot-only it redraws the plot from the CSV file already there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
docs=$root/docs

if [[ ${1:-} != --plot-only ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" -j2 --target convert_benchmark >/dev/null
    "$build/bench/convert_benchmark" --benchmark_min_time=0.2 \
        --benchmark_out="$docs/conversion_benchmark.csv" --benchmark_out_format=csv
fi

# One data file per series: size in bytes, seconds per conversion.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
awk -F, -v dir="$data" 'NR > 1 && $1 ~ /^"/ {
    name = $1; gsub(/"/, "", name)
    n = split(name, part, "/")
    scale = ($5 == "us") ? 1e-6 : ($5 == "ms") ? 1e-3 : ($5 == "ns") ? 1e-9 : 1
    print part[3], $3 * scale > (dir "/" part[1] "-" part[2] ".dat")
}' "$docs/conversion_benchmark.csv"

# One colour per shape; solid lines for convert_to_prefix, dashed for the stack-of-strings model.
plots=()
colour=1
for shape in left_deep right_deep balanced random; do
    plots+=("'$data/conversion-$shape.dat' using 1:2 with linespoints lw 2 lc $colour dt 1 pt 7 title 'convert\\_to\\_prefix, ${shape/_/-}'")
    plots+=("'$data/string_stack_model-$shape.dat' using 1:2 with linespoints lw 2 lc $colour dt 2 pt 6 title 'stack of strings, ${shape/_/-}'")
    colour=$((colour + 1))
done
gnuplot <<GNUPLOT
set terminal svg size 960,600 dynamic enhanced font "sans,13"
set output "$docs/conversion_time.svg"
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
echo "wrote $docs/conversion_benchmark.csv and $docs/conversion_time.svg"
