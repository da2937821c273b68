#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times whole runs of postfix-to-prefix, built from this tree, against yardsticks.

It first builds this tree optimized (Release), without the tests, in a build directory of its own
(--build-dir, build-bench by default; it refuses one that holds a build it did not make) and
installs the program there, under installed/; that installed copy is the program timed, unless
--program names another. Every run is started by bench/measure_run, which
reports its wall time and peak resident memory. The yardsticks, built with it:

- tight_floor: the tight floor of the job, the yardstick of every figure. It reads all of
  standard input into one buffer on a 2 MiB boundary, advised for huge pages and untouched
  before the read (a pipe widened to 1 MiB first, where Linux allows it), finds the first word
  64 bytes at a time and writes the label, the word and a line end with one writev(2).
- raw_floor: the raw floor, reading standard input with large read(2) calls until the word ends
  (a file into one buffer of its size, a pipe into buffers of 1 MiB, in pages of 4 KiB), testing
  a byte at a time, then writing the label, the word and a line end with one writev(2).
- echo_word: the same prompt, reply and stream set-up as the program, reading the word with >> and
  writing it back unchanged: the floor of standard-stream I/O.
- string_stack_program: the program as first described, converting with a stack of strings
  that copies whole strings at every operator; it is timed only in the second comparison below.

First comparison: for each input (--inputs: from a file, and through a pipe from cat), each
shape of bench/make_expression (--shapes, all nine by default) and each size (--sizes-mib), the
program and the floors run in turn, --runs rounds of each (15 by default), each round started
by the next of them. Each ratio is paired: the median, over the rounds, of the program's time
over the other's in the same round. It reports the median wall times, the ratios to each floor,
and the largest peak resident memory as a multiple of the input size, the program's beside the
tight floor's. With --baseline PROGRAM (an earlier release, say), that program runs in every
round too, and the tables give the program's ratio to it, its own ratio to the tight floor and
its peak beside the program's. With --cpus A,B (Linux) every run is pinned to CPU A, and the
pipe's writer to CPU B.

Second comparison: the program against string_stack_program and the tight floor on a five-byte
left-deep chain (501 rounds) and on a 256 KiB one (3 rounds), and the instructions that the
program and string_stack_program run on the five bytes, counted by valgrind's callgrind.

The rows go to a CSV file (--csv, docs/whole_program.csv by default), written to a temporary
file beside it and renamed into place once complete; the tables, in Markdown, go to standard
output, and a line for each case, as it is done, to standard error.

Usage: bench/run_whole_program.py [--runs N] [--sizes-mib 4,32] [--shapes SHAPE,...]
                                  [--inputs file,pipe] [--csv FILE] [--build-dir DIR]
                                  [--program PROGRAM] [--baseline PROGRAM] [--cpus A,B]
Needs a POSIX system (the run timer and the floors use its calls), Python 3.10 or later,
CMake, a C++ compiler, cat and valgrind (Debian: valgrind); it checks for them before it starts.
"""

from __future__ import annotations

import sys

if sys.version_info < (3, 10):
    sys.exit("run_whole_program.py needs Python 3.10 or later (Debian: python3)")

# pylint: disable=wrong-import-position
import argparse
import csv
import os
import re
import shutil
import statistics
import subprocess
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SHAPES = ["left-deep", "right-deep", "left-deep-plus", "right-deep-plus", "balanced", "random",
          "mixed", "tree-into-chain", "chain-into-tree"]
MIB = 1024 * 1024
# The CSV's columns, the same for the rows of both comparisons.
COLUMNS = ["comparison", "input", "shape", "bytes", "program_s", "tight_floor_s", "raw_floor_s",
           "stream_floor_s", "string_stack_s", "baseline_s", "ratio_to_tight_floor",
           "ratio_to_raw_floor", "ratio_to_stream_floor", "ratio_to_string_stack",
           "ratio_to_baseline", "baseline_ratio_to_tight_floor", "program_peak_kib",
           "tight_floor_peak_kib", "raw_floor_peak_kib", "stream_floor_peak_kib",
           "baseline_peak_kib", "program_peak_over_input", "tight_floor_peak_over_input",
           "raw_floor_peak_over_input", "baseline_peak_over_input"]
PREREQUISITES = {"cmake": "cmake", "c++": "g++", "cat": "coreutils", "valgrind": "valgrind"}


def check_prerequisites() -> None:
    """Stops before any work when a tool the run needs is missing."""
    missing = [f"{tool} (Debian: {package})" for tool, package in PREREQUISITES.items()
               if shutil.which(tool) is None]
    if missing:
        sys.exit("run_whole_program.py needs " + ", ".join(missing))


# Marks a build directory as this script's own: it configures its builds without the tests, and
# a build directory of other work (a test build, say) would keep stale test programs beside them.
OWN_BUILD_MARK = "made-by-run_whole_program"


def build(build_dir: Path) -> Path:
    """Builds the program and the helpers optimized and installs them; returns the prefix."""
    if (build_dir / "CMakeCache.txt").exists() and not (build_dir / OWN_BUILD_MARK).exists():
        sys.exit(f"--build-dir {build_dir} holds a build that this script did not make, which it "
                 "would configure anew without the tests: give it a directory of its own")
    build_dir.mkdir(parents=True, exist_ok=True)
    (build_dir / OWN_BUILD_MARK).touch()
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build_dir), "-j2"], check=True,
                   stdout=subprocess.DEVNULL)
    prefix = build_dir / "installed"
    subprocess.run(["cmake", "--install", str(build_dir), "--prefix", str(prefix)], check=True,
                   stdout=subprocess.DEVNULL)
    return prefix


def pinned(cpu: int | None):
    """A function that pins the process it runs in to `cpu`, or None when there is none."""
    if cpu is None:
        return None
    return lambda: os.sched_setaffinity(0, {cpu})


def timed_run(measure: Path, command: list[str], input_path: Path, via_pipe: bool,
              report: Path, cpus: tuple[int, int] | None) -> tuple[float, int]:
    """Runs one command on the input; returns its wall time in seconds and peak RSS in KiB."""
    run_on = pinned(cpus[0] if cpus else None)
    with open(input_path, "rb") as source:
        if via_pipe:
            feeder = subprocess.Popen(["cat"], stdin=source, stdout=subprocess.PIPE,
                                      preexec_fn=pinned(cpus[1] if cpus else None))
            status = subprocess.run([str(measure), str(report), *command], stdin=feeder.stdout,
                                    stdout=subprocess.DEVNULL, check=False,
                                    preexec_fn=run_on).returncode
            feeder.stdout.close()
            feeder.wait()
        else:
            status = subprocess.run([str(measure), str(report), *command], stdin=source,
                                    stdout=subprocess.DEVNULL, check=False,
                                    preexec_fn=run_on).returncode
    if status != 0:
        sys.exit(f"{command[0]} failed on {input_path} with status {status}")
    seconds, peak_kib = report.read_text().split()
    return float(seconds), int(peak_kib)


class Result:
    """The runs of each command on one input: median times, paired ratios, largest peaks."""

    def __init__(self, times: dict[str, list[float]], peaks: dict[str, int]):
        self.times = times
        self.peaks = peaks

    def median(self, name: str) -> float:
        """The median wall time of `name`'s runs, in seconds."""
        return statistics.median(self.times[name])

    def ratio(self, name: str, yardstick: str) -> float:
        """The median over the rounds of `name`'s time over `yardstick`'s in the same round."""
        return statistics.median(mine / theirs for mine, theirs
                                 in zip(self.times[name], self.times[yardstick]))


def compare(measure: Path, commands: dict[str, list[str]], input_path: Path, runs: int,
            via_pipe: bool = False, cpus: tuple[int, int] | None = None) -> Result:
    """Runs the commands in turn, `runs` times each, starting each round with the next one."""
    times: dict[str, list[float]] = {name: [] for name in commands}
    peaks = {name: 0 for name in commands}
    order = list(commands.items())
    for _ in range(runs):
        order = order[1:] + order[:1]
        for name, command in order:
            elapsed, peak = timed_run(measure, command, input_path, via_pipe,
                                      input_path.with_suffix(".report"), cpus)
            times[name].append(elapsed)
            peaks[name] = max(peaks[name], peak)
    return Result(times, peaks)


def instructions(command: list[str], input_path: Path) -> int | None:
    """Instructions one run executes, counted by valgrind, which repeats exactly."""
    with open(input_path, "rb") as source:
        run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                              *command], stdin=source, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True, check=True)
    found = re.search(r"Collected : (\d+)", run.stderr)
    return int(found.group(1)) if found else None


def write_csv(path: Path, rows: list[dict]) -> None:
    """Writes the rows to a temporary file beside `path`, then renames it into place."""
    path.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.NamedTemporaryFile("w", newline="", dir=path.parent, prefix=f".{path.name}.",
                                     delete=False) as out:
        writer = csv.DictWriter(out, fieldnames=COLUMNS)
        writer.writeheader()
        for row in rows:
            writer.writerow({key: (f"{value:.6f}" if isinstance(value, float) else value)
                             for key, value in row.items()})
    os.replace(out.name, path)


def print_table(header: list[str], lines: list[list[str]]) -> None:
    """Prints a Markdown table."""
    for cells in (header, ["---"] * len(header), *lines):
        print("| " + " | ".join(cells) + " |")


def floors_row(input_mode: str, shape: str, input_bytes: int, result: Result,
               with_baseline: bool) -> dict:
    """The CSV row of one input of the first comparison."""
    def over_input(name: str) -> float:
        return result.peaks[name] * 1024 / input_bytes

    row = {
        "comparison": "floors", "input": input_mode, "shape": shape, "bytes": input_bytes,
        "program_s": result.median("program"),
        "tight_floor_s": result.median("tight"),
        "raw_floor_s": result.median("raw"),
        "stream_floor_s": result.median("stream"),
        "string_stack_s": "",
        "baseline_s": result.median("baseline") if with_baseline else "",
        "ratio_to_tight_floor": result.ratio("program", "tight"),
        "ratio_to_raw_floor": result.ratio("program", "raw"),
        "ratio_to_stream_floor": result.ratio("program", "stream"),
        "ratio_to_string_stack": "",
        "ratio_to_baseline": result.ratio("program", "baseline") if with_baseline else "",
        "baseline_ratio_to_tight_floor": (result.ratio("baseline", "tight")
                                          if with_baseline else ""),
        "program_peak_kib": result.peaks["program"],
        "tight_floor_peak_kib": result.peaks["tight"],
        "raw_floor_peak_kib": result.peaks["raw"],
        "stream_floor_peak_kib": result.peaks["stream"],
        "baseline_peak_kib": result.peaks["baseline"] if with_baseline else "",
        "program_peak_over_input": over_input("program"),
        "tight_floor_peak_over_input": over_input("tight"),
        "raw_floor_peak_over_input": over_input("raw"),
        "baseline_peak_over_input": over_input("baseline") if with_baseline else "",
    }
    assert list(row) == COLUMNS
    return row


def string_stack_row(shape: str, input_bytes: int, result: Result) -> dict:
    """The CSV row of one input of the second comparison, with the same columns."""
    row = dict.fromkeys(COLUMNS, "")
    row.update({
        "comparison": "string_stack", "input": "file", "shape": shape, "bytes": input_bytes,
        "program_s": result.median("program"), "tight_floor_s": result.median("tight"),
        "string_stack_s": result.median("string_stack"),
        "ratio_to_tight_floor": result.ratio("program", "tight"),
        "ratio_to_string_stack": result.ratio("program", "string_stack"),
        "program_peak_kib": result.peaks["program"],
        "tight_floor_peak_kib": result.peaks["tight"],
    })
    return row


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--sizes-mib", default="4,32")
    parser.add_argument("--shapes", default=",".join(SHAPES))
    parser.add_argument("--inputs", default="file,pipe")
    parser.add_argument("--csv", type=Path, default=ROOT / "docs" / "whole_program.csv")
    parser.add_argument("--build-dir", type=Path, default=ROOT / "build-bench")
    parser.add_argument("--program", type=Path,
                        help="time this program instead of the one built from this tree")
    parser.add_argument("--baseline", type=Path,
                        help="an earlier program to time in the same rounds, for the ratio to it")
    parser.add_argument("--cpus", help="A,B: pin every run to CPU A and the pipe's writer to B")
    args = parser.parse_args()
    check_prerequisites()
    cpus = None
    if args.cpus:
        if not hasattr(os, "sched_setaffinity"):
            sys.exit("--cpus needs a system that pins processes to CPUs (Linux)")
        first, second = (int(cpu) for cpu in args.cpus.split(","))
        cpus = (first, second)
    input_modes = args.inputs.split(",")
    if not input_modes or any(mode not in ("file", "pipe") for mode in input_modes):
        sys.exit("--inputs takes file, pipe or both")

    prefix = build(args.build_dir)
    program = [str(args.program or prefix / "bin" / "postfix-to-prefix")]
    helpers = args.build_dir / "bench"
    tight_floor = [str(helpers / "tight_floor")]
    raw_floor = [str(helpers / "raw_floor")]
    stream_floor = [str(helpers / "echo_word")]
    string_stack = [str(helpers / "string_stack_program")]
    measure = helpers / "measure_run"
    sizes = [int(size) * MIB for size in args.sizes_mib.split(",")]

    rows = []
    notes = []
    with tempfile.TemporaryDirectory() as work_dir:
        work = Path(work_dir)

        def expression(shape: str, size: int) -> Path:
            path = work / f"{shape}-{size}"
            if not path.exists():
                with open(path, "wb") as out:
                    subprocess.run([str(helpers / "make_expression"), shape, str(size)],
                                   stdout=out, check=True)
            return path

        for input_mode in input_modes:
            for shape in args.shapes.split(","):
                for size in sizes:
                    path = expression(shape, size)
                    commands = {"program": program, "tight": tight_floor, "raw": raw_floor,
                                "stream": stream_floor}
                    if args.baseline:
                        commands["baseline"] = [str(args.baseline)]
                    result = compare(measure, commands, path, args.runs, input_mode == "pipe",
                                     cpus)
                    rows.append(floors_row(input_mode, shape, path.stat().st_size, result,
                                           bool(args.baseline)))
                    baseline_note = (f", {rows[-1]['ratio_to_baseline']:.2f}x baseline"
                                     if args.baseline else "")
                    print(f"{input_mode} {shape} {size // MIB} MiB: "
                          f"{rows[-1]['ratio_to_tight_floor']:.2f}x tight floor, "
                          f"{rows[-1]['ratio_to_raw_floor']:.2f}x raw floor{baseline_note}, "
                          f"{rows[-1]['program_peak_over_input']:.2f}x input in memory",
                          file=sys.stderr)

        for shape, size, runs in (("left-deep", 5, 501), ("left-deep", 256 * 1024, 3)):
            path = expression(shape, size)
            result = compare(measure, {"program": program, "string_stack": string_stack,
                                       "tight": tight_floor}, path, runs, cpus=cpus)
            rows.append(string_stack_row(shape, path.stat().st_size, result))
            if size == 5:
                counts = (instructions(program, path), instructions(string_stack, path))
                if None not in counts:
                    notes.append(f"Instructions for {size} bytes, counted by valgrind: program "
                                 f"{counts[0]:,}, stack-of-strings program {counts[1]:,} "
                                 f"({counts[0] / counts[1] - 1:+.1%}).")

    write_csv(args.csv, rows)

    def ms(seconds: float) -> str:
        return f"{seconds * 1000:.1f} ms"

    baseline = bool(args.baseline)
    print_table(["input", "shape", "size", "program", "tight floor", "ratio",
                 *(["baseline", "ratio", "baseline / tight floor"]
                   if baseline else []),
                 "raw floor", "ratio", ">> floor", "ratio", "peak memory",
                 "peak memory / input", "tight floor's", *(["baseline's"] if baseline else [])],
                [[row["input"], row["shape"], f"{row['bytes'] / MIB:.0f} MiB",
                  ms(row["program_s"]), ms(row["tight_floor_s"]),
                  f"{row['ratio_to_tight_floor']:.2f}x",
                  *([ms(row["baseline_s"]), f"{row['ratio_to_baseline']:.2f}x",
                     f"{row['baseline_ratio_to_tight_floor']:.2f}x"] if baseline else []),
                  ms(row["raw_floor_s"]), f"{row['ratio_to_raw_floor']:.2f}x",
                  ms(row["stream_floor_s"]), f"{row['ratio_to_stream_floor']:.2f}x",
                  f"{row['program_peak_kib'] / 1024:.1f} MiB",
                  f"{row['program_peak_over_input']:.2f}x",
                  f"{row['tight_floor_peak_over_input']:.2f}x",
                  *([f"{row['baseline_peak_over_input']:.2f}x"] if baseline else [])]
                 for row in rows if row["comparison"] == "floors"])
    print()
    print_table(["input", "program", "tight floor", "ratio", "stack-of-strings program",
                 "speed-up", "program peak memory"],
                [[f"{row['shape']}, {row['bytes']} bytes", f"{row['program_s'] * 1000:.2f} ms",
                  f"{row['tight_floor_s'] * 1000:.2f} ms", f"{row['ratio_to_tight_floor']:.2f}x",
                  f"{row['string_stack_s'] * 1000:.2f} ms",
                  f"{1 / row['ratio_to_string_stack']:.2f}x",
                  f"{row['program_peak_kib'] / 1024:.1f} MiB"]
                 for row in rows if row["comparison"] == "string_stack"])
    for note in notes:
        print()
        print(note)


if __name__ == "__main__":
    main()
