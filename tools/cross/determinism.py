#!/usr/bin/env python3
"""Plays the same games with two builds of sprout-cli and checks that they print the same bytes.

    determinism.py --native build/tools/cli/sprout-cli \
                   --cross build-arm64/tools/cli/sprout-cli --emulator qemu-aarch64 \
                   --out build-arm64/determinism [--jobs J] [--quick]

tools/cross/arm64.sh runs it with the x86-64 build and the arm64 build under qemu. A game must
come out the same on every processor: the board a seed deals, every cascade and score of a
move, and every game of the bot, or a level report, a recorded session or a bug report made on
the desktop would not hold on a phone. The cases:

  show   the starting board of every level for three seeds (JSON)
  play   a run of swaps on a set of levels; the swaps are chosen on the native build, each one
         a swap that lines up three on the board the previous swaps left, so the moves really
         merge, cascade and refill instead of swinging back
  bot    sprout-cli bot --level N --games K --seed S on a set of levels, with and without items
  report sprout-cli bot --all --games 20 --seed 1, the command that writes the committed level
         report (assets/levels/report.md and .csv); left out with --quick

For each case the standard output, the standard error (the game's log lines) and the exit
code of the two builds are compared byte for byte (the report's files too; its standard error
is a progress bar of games finishing in parallel, so it is not compared). Every command runs
with a settings store and a data folder of its own. Nothing is loosened: a difference is a
fault to find at its cause. The outputs stay in OUT/native and OUT/cross for a diff.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SHOW_LEVELS = range(1, 121)
SHOW_SEEDS = (1, 4242, 1700000000)
# Levels with guides, obstacles, the thief, shape targets, big boards and the hardest ones;
# (level, seed). Level 19's thief lesson wants a button tapped, which play cannot do: the bot
# plays it below.
PLAY_GAMES = ((1, 3), (5, 7), (9, 11), (12, 4), (13, 2), (18, 5), (20, 8), (27, 1), (33, 6),
              (40, 9), (47, 4), (55, 10), (60, 12), (71, 3), (86, 7), (90, 2), (104, 5),
              (111, 6), (120, 9))
PLAY_MOVES = 15
BOT_RUNS = (("--level", "1", "--games", "10", "--seed", "3"),
            ("--level", "13", "--games", "10", "--seed", "3"),
            ("--level", "19", "--games", "10", "--seed", "3"),
            ("--level", "20", "--games", "10", "--seed", "5"),
            ("--level", "40", "--games", "10", "--seed", "5"),
            ("--level", "60", "--games", "10", "--seed", "5", "--items"),
            ("--level", "90", "--games", "10", "--seed", "7"),
            ("--level", "100", "--games", "10", "--seed", "7", "--items"),
            ("--level", "120", "--games", "10", "--seed", "7"))
REPORT_RUN = ("--all", "--games", "20", "--seed", "1")
REPORT_FILES = ("report.csv", "report.md")


class Runner:
    """Runs one build of sprout-cli hermetically: a fresh folder per command, which is its
    working folder and its data folder, and no inherited store or log settings."""

    def __init__(self, cli, emulator, out_dir):
        self.prefix = ([emulator] if emulator else []) + [os.path.abspath(cli)]
        self.out_dir = out_dir
        os.makedirs(out_dir, exist_ok=True)

    def run(self, args, keep=None, files=()):
        with tempfile.TemporaryDirectory(prefix="sprout-determinism-") as work:
            env = {k: v for k, v in os.environ.items()
                   if k not in ("SPROUT_STORE", "SPROUT_LOG", "XDG_DATA_HOME")}
            env["SPROUT_DATA_DIR"] = work
            args = [a.replace("{work}", work) for a in args]
            p = subprocess.run(self.prefix + list(args), cwd=work, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
            result = {"out": p.stdout, "err": p.stderr, "rc": str(p.returncode).encode()}
            for name in files:
                path = os.path.join(work, name)
                result[name] = open(path, "rb").read() if os.path.exists(path) else b"(missing)"
        if keep:
            for part, data in result.items():
                with open(os.path.join(self.out_dir, f"{keep}.{part}"), "wb") as f:
                    f.write(data)
        return result


def board_cells(state):
    return {(c["row"], c["col"]): c for c in state["cells"]}


def kind_of(cell):
    """The kind a cell's vegetable lines up with, or None when it cannot be swapped."""
    piece = cell.get("piece")
    if piece is None or cell.get("obstacle") is not None:
        return None
    if piece < 0 or piece >= 60 or piece % 10 not in range(1, 7):
        return None
    return piece // 10


def lines_up(kinds, rows, cols, r, c):
    k = kinds.get((r, c))
    if k is None:
        return False
    for dr, dc in ((0, 1), (1, 0)):
        run = 1
        for sign in (1, -1):
            rr, cc = r + sign * dr, c + sign * dc
            while 0 <= rr < rows and 0 <= cc < cols and kinds.get((rr, cc)) == k:
                run += 1
                rr, cc = rr + sign * dr, cc + sign * dc
        if run >= 3:
            return True
    return False


def matching_swaps(state):
    """Every swap ("row,col,dir" with dir d right or w up) that lines up three of a kind."""
    rows, cols = state["rows"], state["cols"]
    kinds = {pos: kind_of(cell) for pos, cell in board_cells(state).items()}
    swaps = []
    for r in range(rows):
        for c in range(cols):
            for d, (dr, dc) in (("d", (0, 1)), ("w", (1, 0))):
                a, b = (r, c), (r + dr, c + dc)
                if kinds.get(a) is None or kinds.get(b) is None or kinds[a] == kinds[b]:
                    continue
                kinds[a], kinds[b] = kinds[b], kinds[a]
                if lines_up(kinds, rows, cols, *a) or lines_up(kinds, rows, cols, *b):
                    swaps.append(f"{r},{c},{d}")
                kinds[a], kinds[b] = kinds[b], kinds[a]
    return swaps


def choose_moves(native, level, seed):
    """Swaps for one game, each chosen on the board the ones before it left (native build)."""
    first = native.run(["show", "--level", str(level), "--seed", str(seed),
                        "--store", "{work}/store.db"])
    if first["rc"] != b"0":
        raise RuntimeError(f"show --level {level} failed: {first['err'].decode()[-500:]}")
    state = json.loads(first["out"])
    moves = []
    for attempt in range(PLAY_MOVES * 3):
        swaps = matching_swaps(state)
        if not swaps or len(moves) >= PLAY_MOVES:
            break
        moves.append(swaps[(attempt * 7 + level) % len(swaps)])
        r = native.run(["play", "--level", str(level), "--seed", str(seed),
                        "--moves", ";".join(moves)])
        lines = r["out"].decode().splitlines()
        if r["rc"] != b"0" or not lines:
            raise RuntimeError(f"play --level {level} failed: {r['err'].decode()[-500:]}")
        last = json.loads(lines[-1])
        if not last.get("accepted"):
            moves.pop()  # a guide holds the board to its own swap; try another one
            continue
        if last.get("state") != "playing":
            break
        state = last
    return moves


def tree_digest(folder):
    h = hashlib.sha256()
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            h.update(os.path.relpath(path, folder).encode() + b"\0")
            with open(path, "rb") as f:
                h.update(hashlib.sha256(f.read()).digest())
    return h.hexdigest()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--native", required=True, help="sprout-cli of this machine")
    ap.add_argument("--cross", required=True, help="sprout-cli of the other processor")
    ap.add_argument("--emulator", default="", help="program that runs --cross (qemu-aarch64)")
    ap.add_argument("--native-assets", help="the native build's generated assets")
    ap.add_argument("--cross-assets", help="the cross build's generated assets")
    ap.add_argument("--out", required=True, help="folder for both builds' outputs")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--quick", action="store_true", help="leave out the whole level report")
    opts = ap.parse_args()

    started = time.monotonic()
    shutil.rmtree(opts.out, ignore_errors=True)
    native = Runner(opts.native, "", os.path.join(opts.out, "native"))
    cross = Runner(opts.cross, opts.emulator, os.path.join(opts.out, "cross"))

    # Both builds draw their own art; the comparison only means something if it is the same.
    if opts.native_assets and opts.cross_assets:
        a, b = tree_digest(opts.native_assets), tree_digest(opts.cross_assets)
        if a != b:
            print(f"determinism: the generated assets differ ({opts.native_assets} vs "
                  f"{opts.cross_assets}); rebuild both")
            return 1

    with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        chosen = dict(zip(PLAY_GAMES, pool.map(lambda g: choose_moves(native, *g), PLAY_GAMES)))

        cases = []  # (name, args, files)
        for level in SHOW_LEVELS:
            for seed in SHOW_SEEDS:
                cases.append((f"show-{level}-{seed}",
                              ["show", "--level", str(level), "--seed", str(seed),
                               "--store", "{work}/store.db"], ()))
        for (level, seed), moves in chosen.items():
            if not moves:  # e.g. a lesson that wants a button tapped first
                print(f"determinism: play --level {level} --seed {seed} left out: the game "
                      "accepted none of the swaps offered")
                continue
            cases.append((f"play-{level}-{seed}",
                          ["play", "--level", str(level), "--seed", str(seed),
                           "--moves", ";".join(moves)], ()))
        for args in BOT_RUNS:
            name = f"bot-{args[1]}-{args[5]}" + ("-items" if "--items" in args else "")
            cases.append((name, ["bot", *args], ()))

        def both(case):
            name, args, files = case
            return name, native.run(args, name, files), cross.run(args, name, files)

        results = list(pool.map(both, cases))

    # The report plays its games in parallel itself, so it runs alone, one build after the other.
    if not opts.quick:
        args = ["bot", *REPORT_RUN, "--jobs", str(opts.jobs), "--csv", "report.csv", "--md",
                "report.md"]
        results.append(("report", native.run(args, "report", REPORT_FILES),
                         cross.run(args, "report", REPORT_FILES)))

    differ = []
    counts = {}
    for name, a, b in results:
        kind = name.split("-")[0]
        counts[kind] = counts.get(kind, 0) + 1
        parts = [p for p in a if not (name == "report" and p == "err")]
        bad = [p for p in parts if a[p] != b[p]]
        if a["rc"] != b"0":
            bad.append("exit code " + a["rc"].decode())
        if bad:
            differ.append((name, bad))

    seconds = time.monotonic() - started
    moves = sum(len(m) for m in chosen.values())
    detail = ", ".join(f"{kind} {n}" for kind, n in counts.items())
    if differ:
        for name, bad in differ:
            print(f"  DIFFERS {name}: {', '.join(bad)} "
                  f"(diff {native.out_dir}/{name}.* {cross.out_dir}/{name}.*)")
        print(f"determinism: {len(differ)} of {len(results)} cases differ ({detail}; "
              f"{moves} swaps played) in {seconds:.0f} s")
        return 1
    print(f"determinism: {len(results)} cases byte-identical ({detail}; {moves} swaps played) "
          f"in {seconds:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
