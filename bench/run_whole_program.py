#!/usr/bin/env python3
"""Times whole runs of the installed postfix-to-prefix against two yardsticks.

- echo_word: the same dialogue and stream set-up, reading the word with >> and writing it back
  unchanged: the floor of standard-stream I/O.
- string_stack_program: the program as first described, converting with a stack of strings
  that copies whole strings at every operator.

For each shape and size it runs the program and the floor in turn, several times, and reports
the median wall time, the ratio to the floor and the peak resident memory as a multiple of the
input size; it also compares start-up on a five-byte expression and the time on a 256 KiB
left-deep chain with the stack-of-strings program. Results go to a CSV file and, as Markdown
tables, to standard output.

Usage: bench/run_whole_program.py [--runs N] [--sizes-mib 4,32] [--csv docs/whole_program.csv]
Only the Python standard library is needed; the build uses CMake.
"""

import argparse
import csv
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SHAPES = ["left-deep", "right-deep", "balanced", "random"]
MIB = 1024 * 1024


def build(build_dir: Path) -> Path:
    """Builds the program and the helpers optimized and installs them; returns the prefix."""
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build_dir), "-j2"], check=True,
                   stdout=subprocess.DEVNULL)
    prefix = build_dir / "installed"
    subprocess.run(["cmake", "--install", str(build_dir), "--prefix", str(prefix)], check=True,
                   stdout=subprocess.DEVNULL)
    return prefix


def timed_run(measure: Path, command: list[str], input_path: Path, via_pipe: bool,
              report: Path) -> tuple[float, int]:
    """Runs one command on the input; returns its wall time in seconds and peak RSS in KiB."""
    with open(input_path, "rb") as source:
        if via_pipe:
            feeder = subprocess.Popen(["cat"], stdin=source, stdout=subprocess.PIPE)
            status = subprocess.run([str(measure), str(report), *command], stdin=feeder.stdout,
                                    stdout=subprocess.DEVNULL).returncode
            feeder.stdout.close()
            feeder.wait()
        else:
            status = subprocess.run([str(measure), str(report), *command], stdin=source,
                                    stdout=subprocess.DEVNULL).returncode
    if status != 0:
        sys.exit(f"{command[0]} failed on {input_path} with status {status}")
    seconds, peak_kib = report.read_text().split()
    return float(seconds), int(peak_kib)


def compare(measure: Path, program: list[str], yardstick: list[str], input_path: Path,
            runs: int, via_pipe: bool = False) -> dict:
    """Runs the two in turn, `runs` times each; returns medians and the larger peak RSS."""
    times = {"program": [], "yardstick": []}
    peaks = {"program": 0, "yardstick": 0}
    pair = [("program", program), ("yardstick", yardstick)]
    for _ in range(runs):
        pair.reverse()  # each goes first in every other round
        for name, command in pair:
            elapsed, peak = timed_run(measure, command, input_path, via_pipe,
                                      input_path.with_suffix(".report"))
            times[name].append(elapsed)
            peaks[name] = max(peaks[name], peak)
    return {
        "program_s": statistics.median(times["program"]),
        "yardstick_s": statistics.median(times["yardstick"]),
        "program_peak_kib": peaks["program"],
        "yardstick_peak_kib": peaks["yardstick"],
    }


def instructions(command: list[str], input_path: Path) -> int | None:
    """Instructions one run executes, counted by valgrind, which repeats exactly; None without it."""
    if shutil.which("valgrind") is None:
        return None
    with open(input_path, "rb") as source:
        run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                              *command], stdin=source, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True, check=True)
    found = re.search(r"Collected : (\d+)", run.stderr)
    return int(found.group(1)) if found else None


def print_table(header: list[str], lines: list[list[str]]) -> None:
    """Prints a Markdown table."""
    for cells in (header, ["---"] * len(header), *lines):
        print("| " + " | ".join(cells) + " |")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--sizes-mib", default="4,32")
    parser.add_argument("--csv", type=Path, default=ROOT / "docs" / "whole_program.csv")
    parser.add_argument("--build-dir", type=Path, default=ROOT / "build-bench")
    args = parser.parse_args()

    prefix = build(args.build_dir)
    program = [str(prefix / "bin" / "postfix-to-prefix")]
    helpers = args.build_dir / "bench"
    floor = [str(helpers / "echo_word")]
    string_stack = [str(helpers / "string_stack_program")]
    measure = helpers / "measure_run"
    sizes = [int(size) * MIB for size in args.sizes_mib.split(",")]

    rows = []
    notes = []
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)

        def expression(shape: str, size: int) -> Path:
            path = work / f"{shape}-{size}"
            if not path.exists():
                with open(path, "wb") as out:
                    subprocess.run([str(helpers / "make_expression"), shape, str(size)],
                                   stdout=out, check=True)
            return path

        for input_mode in ("file", "pipe"):
            for shape in SHAPES:
                for size in sizes:
                    path = expression(shape, size)
                    result = compare(measure, program, floor, path, args.runs,
                                     input_mode == "pipe")
                    input_bytes = path.stat().st_size
                    rows.append({
                        "comparison": "floor", "input": input_mode, "shape": shape,
                        "bytes": input_bytes, **result,
                        "ratio": result["program_s"] / result["yardstick_s"],
                        "program_peak_over_input":
                            result["program_peak_kib"] * 1024 / input_bytes,
                    })
                    print(f"{input_mode} {shape} {size // MIB} MiB: {rows[-1]['ratio']:.2f}x floor",
                          file=sys.stderr)

        for shape, size, runs in (("left-deep", 5, 501), ("left-deep", 256 * 1024, 3)):
            path = expression(shape, size)
            result = compare(measure, program, string_stack, path, runs)
            rows.append({
                "comparison": "string_stack", "input": "file", "shape": shape,
                "bytes": path.stat().st_size, **result,
                "ratio": result["program_s"] / result["yardstick_s"],
                "program_peak_over_input": "",
            })
            if size == 5:
                counts = (instructions(program, path), instructions(string_stack, path))
                if None not in counts:
                    notes.append(f"Instructions for {size} bytes, counted by valgrind: program "
                                 f"{counts[0]:,}, stack-of-strings program {counts[1]:,} "
                                 f"({counts[0] / counts[1] - 1:+.1%}).")

    args.csv.parent.mkdir(parents=True, exist_ok=True)
    with open(args.csv, "w", newline="") as out:
        writer = csv.DictWriter(out, fieldnames=list(rows[0].keys()))
        writer.writeheader()
        for row in rows:
            writer.writerow({key: (f"{value:.6f}" if isinstance(value, float) else value)
                             for key, value in row.items()})

    print_table(["input", "shape", "size", "program", "floor (>> and write back)", "ratio",
                 "peak memory", "peak memory / input"],
                [[row["input"], row["shape"], f"{row['bytes'] / MIB:.0f} MiB",
                  f"{row['program_s'] * 1000:.0f} ms", f"{row['yardstick_s'] * 1000:.0f} ms",
                  f"{row['ratio']:.2f}x", f"{row['program_peak_kib'] / 1024:.1f} MiB",
                  f"{row['program_peak_over_input']:.2f}x"]
                 for row in rows if row["comparison"] == "floor"])
    print()
    print_table(["input", "program", "stack-of-strings program", "speed-up",
                 "program peak memory"],
                [[f"{row['shape']}, {row['bytes']} bytes", f"{row['program_s'] * 1000:.2f} ms",
                  f"{row['yardstick_s'] * 1000:.2f} ms", f"{1 / row['ratio']:.2f}x",
                  f"{row['program_peak_kib'] / 1024:.1f} MiB"]
                 for row in rows if row["comparison"] == "string_stack"])
    for note in notes:
        print()
        print(note)


if __name__ == "__main__":
    main()
