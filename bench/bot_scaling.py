#!/usr/bin/env python3
"""The bot's cost a move as the board grows: moves/s and instructions a move on boards of
5 x 5, 9 x 9, 12 x 12, 15 x 15 and 20 x 20 (six kinds, the fast clock), and the exponent of
their growth with the board's area.

    bench/bot_scaling.py [--build DIR] [--cpu N] [--games K] [--no-callgrind]

Moves/s come from BM_BotScaling in DIR/bench/bench_bench_bot, run as it is (pinned to one core
with --cpu); instructions come from callgrind over exactly K games of each size
(SPROUT_BENCH_GAMES, counted inside the benchmark's loop over its games only, so the one
warm-up game every run plays first is left out). Instruction counts repeat from run to run;
times depend on the machine's load. The exponent is the slope of log(cost a move) against
log(area): by least squares over all sizes, and between each pair of neighbouring sizes.
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile

SIZES = [5, 9, 12, 15, 20]
HERE = os.path.dirname(os.path.abspath(__file__))


def bench_json(cmd, env=None):
    """Runs a benchmark command with JSON output; -> {size: run} for the BM_BotScaling runs."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        p = subprocess.run(cmd + ["--benchmark_out=" + out.name, "--benchmark_out_format=json"],
                           env=env, capture_output=True, text=True)
        if p.returncode != 0:
            sys.exit("%s failed:\n%s" % (" ".join(cmd), p.stderr[-2000:]))
        runs = json.load(open(out.name))["benchmarks"]
    result = {}
    for r in runs:
        m = re.match(r"BM_BotScaling/size:(\d+)", r["name"])
        if m and r.get("run_type", "iteration") == "iteration":
            result[int(m.group(1))] = r
    return result, p.stderr


def slope(xs, ys):
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx if sxx else float("nan")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build-rel"),
                    help="an optimised build folder (default build-rel beside bench/)")
    ap.add_argument("--cpu", type=int, default=None, help="pin the timed run to this core")
    ap.add_argument("--games", type=int, default=2,
                    help="games of each size under callgrind (default 2; 1 for 15 x 15 and up)")
    ap.add_argument("--no-callgrind", action="store_true", help="times only")
    opts = ap.parse_args()
    exe = os.path.join(opts.build, "bench", "bench_bench_bot")
    if not os.path.exists(exe):
        sys.exit("no %s: build the benchmarks first (see bench/README.md)" % exe)

    timed_cmd = ([] if opts.cpu is None else ["taskset", "-c", str(opts.cpu)]) + [
        exe, "--benchmark_filter=BotScaling"]
    timed, _ = bench_json(timed_cmd)

    instructions = {}
    if not opts.no_callgrind:
        for n in SIZES:
            games = opts.games if n < 15 else 1
            env = dict(os.environ, SPROUT_BENCH_GAMES=str(games))
            with tempfile.NamedTemporaryFile(suffix=".callgrind") as cg:
                cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + cg.name,
                       "--toggle-collect=*playGames*", exe,
                       "--benchmark_filter=BotScaling/size:%d/" % n]
                runs, err = bench_json(cmd, env)
            m = re.search(r"Collected : (\d+)", err)
            if not m or n not in runs:
                sys.exit("callgrind gave no count for %d x %d:\n%s" % (n, n, err[-2000:]))
            moves = runs[n]["moves/game"] * games
            instructions[n] = int(m.group(1)) / moves

    print("| board | moves/s | µs a move | stepped frames a move | instructions a move |")
    print("|---|---:|---:|---:|---:|")
    for n in SIZES:
        r = timed[n]
        per_move = 1e6 / r["moves/s"]
        ins = "%.2f M" % (instructions[n] / 1e6) if n in instructions else ""
        print("| %d × %d | %.0f | %.0f | %.0f | %s |" % (n, n, r["moves/s"], per_move,
                                                      r["stepped/move"], ins))
    area = [math.log(n * n) for n in SIZES]
    for label, cost in (("time", [1 / timed[n]["moves/s"] for n in SIZES]),
                        ("instructions", [instructions.get(n) for n in SIZES])):
        if None in cost:
            continue
        logs = [math.log(c) for c in cost]
        steps = ", ".join("%d→%d: %.2f" % (SIZES[i], SIZES[i + 1],
                                            (logs[i + 1] - logs[i]) / (area[i + 1] - area[i]))
                          for i in range(len(SIZES) - 1))
        print("\n%s a move grows as area^%.2f (least squares; between sizes %s)" %
              (label, slope(area, logs), steps))


if __name__ == "__main__":
    main()
