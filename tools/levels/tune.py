#!/usr/bin/env python3
"""Sprout level tuning: the bot plays many levels in parallel and prints a table.

  tune.py play  LEVELS [--seeds 7,11] [--games 20] [-j 8]    win rate, winning scores, stars
  tune.py fit   LEVELS [--seeds ...] [--write]               moves each level needs
  tune.py stars LEVELS [--seeds ...] [--write]               star thresholds from the wins
  ... --set 57:collect=100:1,2:30,4:25 --set 60:moves=34      try header changes first

LEVELS: "all", or numbers and ranges ("60", "100-120", "1-10,20,30").

play   plays the levels as the design table has them and prints, per level, the win rate
       beside the difficulty curve we aim for (column "goal"), the winning scores and how
       many wins earn 1, 2 and 3 stars with the table's thresholds.
fit    plays each level with plenty of moves (--plenty, 150 by default) and reads off the
       moves each game needed to win: the bot's games do not depend on the moves count until
       the moves run out, so the win rate for any moves value follows from one run. Prints
       the moves that bring each level nearest its goal, keeping the moves while the level is
       within --tolerance of it (and never cutting them on levels 1-19), growing them at most
       --max-growth times, and noting levels whose target should change instead; --write puts
       the moves into the table. --cache FILE keeps the games for reruns.
stars  plays the levels as designed and proposes star=S1:S2:S3 from the winning scores:
       S1 at about the lowest 5% of the wins (a win nearly always earns a star), S2 at the
       40th percentile (a typical win earns two), S3 at the 70th (a good game earns three),
       rounded to 500 / 1000 / 5000. --write puts them into the table.

--set N:KEY=VALUE changes a header key of level N (moves, collect, shapes, show, star)
before playing, to try a change without editing the table; with --write the changes go into
the table too. The levels are played from maps and a catalogue written to a temporary folder
(the bot's --data), so the assets are not touched; after --write run tools/levels/generate.py.
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import generate  # noqa: E402
import levels as L  # noqa: E402

DESIGN = os.path.join(ROOT, "assets", "levels", "design.txt")
CLI = os.path.join(ROOT, "build", "tools", "cli", "sprout-cli")


# ----------------------------------------------------------------------------- the curve

def goal(n):
    """The bot's win rate (0..1) we aim for on level n: near certain for the first levels,
    easing down to about 45% by level 120; every tenth level from 20 on is a peak (40% easing
    to 20%), the level after a peak a breather, and level 10 a first small bump."""
    if n < 10:
        return 0.98
    if n == 10:
        return 0.85
    if n % 10 == 0:
        return 0.40 - 0.002 * (n - 20)
    base = 0.92 - 0.0045 * (n - 11)
    if n % 10 == 1:
        return min(0.92, base + 0.08)
    return base


# ----------------------------------------------------------------------------- playing

def parse_levels(text):
    if text == "all":
        return list(range(1, L.LEVEL_COUNT + 1))
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        elif part:
            out.append(int(part))
    return out


WON = re.compile(r"level (\d+): won with (\d+) moves left")
CELEBRATED = re.compile(r"level (\d+): celebration with score (\d+) and (\d+) stars")


def play_one(level, seed, games, data):
    """One bot run; -> (summary dict, [(score, stars, moves_left)] per win)."""
    cmd = [CLI, "bot", "--level", str(level), "--games", str(games), "--seed", str(seed),
           "--data", data]
    p = subprocess.run(cmd, capture_output=True, text=True)
    summary = None
    for line in p.stdout.splitlines():
        if line.startswith("{"):
            summary = json.loads(line)
    if summary is None:
        raise RuntimeError("%s: no result (%s)" % (" ".join(cmd), p.stderr[-300:]))
    wins, left = [], 0
    for line in p.stderr.replace("\r", "\n").splitlines():
        m = WON.search(line)
        if m:
            left = int(m.group(2))
            continue
        m = CELEBRATED.search(line)
        if m:
            wins.append((int(m.group(2)), int(m.group(3)), left))
            left = 0
    return summary, wins


def play(numbers, seeds, games, jobs, levels):
    """Plays every level of `numbers` with every seed; -> {level: {games, wins, stuck, won}}."""
    with tempfile.TemporaryDirectory(prefix="sprout-tune-") as data:
        # The maps and the catalogue as the generator would write them, beside the tileset.
        tiles = os.path.join(ROOT, "assets", "maps", "tiles.png")
        os.makedirs(os.path.join(data, "maps"))
        os.symlink(tiles, os.path.join(data, "maps", "tiles.png"))
        files = generate.expected_files(levels, {}, data, generate.png_columns(tiles))
        for path, content in files.items():
            with open(path, "wb") as f:
                f.write(content)
        tasks = [(n, s) for n in numbers for s in seeds]
        with ThreadPoolExecutor(max_workers=jobs) as pool:
            results = list(pool.map(lambda t: play_one(t[0], t[1], games, data), tasks))
    out = {}
    for (n, _), (summary, wins) in zip(tasks, results):
        r = out.setdefault(n, {"games": 0, "wins": 0, "stuck": 0, "won": []})
        r["games"] += summary["games"]
        r["wins"] += summary["wins"]
        # Endless games (a board that never rests) are flagged with the stuck ones.
        r["stuck"] += summary["stuck"] + summary.get("endless", 0) + summary["crashed"]
        r["won"].extend(wins)
    return out


def quantile(values, q):
    if not values:
        return 0
    v = sorted(values)
    pos = q * (len(v) - 1)
    lo = int(math.floor(pos))
    hi = min(lo + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (pos - lo)


# ----------------------------------------------------------------------------- stars

def round_down(x):
    """A designer's number at or below x: 2 significant figures, in steps of 500 / 1000 / 5000."""
    step = 500 if x < 20000 else 1000 if x < 100000 else 5000
    return max(step, int(x // step) * step)


def round_near(x):
    step = 500 if x < 20000 else 1000 if x < 100000 else 5000
    return max(step, int(round(x / step)) * step)


def propose_stars(scores):
    """S1 under nearly every win, S2 under a typical win, S3 at the top 30% of the wins."""
    if len(scores) < 3:
        return None
    s1 = round_down(quantile(scores, 0.05))
    s2 = round_near(quantile(scores, 0.40))
    s3 = round_near(quantile(scores, 0.70))
    s2 = max(s2, s1 + 500)
    s3 = max(s3, s2 + 500)
    return [s1, s2, s3]


def star_shares(scores, star):
    """Share of the wins earning 1, 2 and 3 stars under thresholds `star`."""
    counts = [0, 0, 0, 0]
    for s in scores:
        counts[sum(1 for t in star if s >= t)] += 1
    total = max(1, len(scores))
    return [c / total for c in counts]


# ----------------------------------------------------------------------------- the table

def set_header_key(text, number, key, value):
    """The design text with `key=value` on level `number`'s header line."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        words = line.split(";", 1)[0].split()
        if len(words) < 2 or words[0] != "level" or words[1] != str(number):
            continue
        m = re.search(r"\b%s=\S+" % key, line)
        if m:
            lines[i] = line[:m.start()] + "%s=%s" % (key, value) + line[m.end():]
        else:
            lines[i] = line.rstrip() + " %s=%s" % (key, value)
        return "\n".join(lines)
    raise SystemExit("tune: the table has no level %d" % number)


def parse_set(text):
    m = re.match(r"^(\d+):(moves|collect|shapes|show|star|thief)=(\S+)$", text)
    if not m:
        raise argparse.ArgumentTypeError("--set wants N:KEY=VALUE, e.g. 60:moves=34")
    return int(m.group(1)), m.group(2), m.group(3)


def load_levels(text):
    with tempfile.TemporaryDirectory(prefix="sprout-tune-") as tmp:
        path = os.path.join(tmp, "design.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return generate.load(path)[0]


def write_table(args, changes, key):
    """Writes the --set changes and `changes` ({level: value} of `key`) into the table."""
    text = args.text
    for n, value in sorted(changes.items()):
        text = set_header_key(text, n, key, value)
    load_levels(text)  # refuses a table the generator cannot read
    with open(args.design, "w", encoding="utf-8") as f:
        f.write(text)
    print("%s written for levels %s" % (key, ", ".join(map(str, sorted(changes))) or "(none)"))


def target_text(level):
    if level.target_type == 1:
        return "collect=" + ",".join("%d:%d" % p for p in level.collect)
    return "shapes=" + ":".join(str(s) for s in level.shapes)


def cmd_play(args, levels):
    res = play(args.levels, args.seeds, args.games, args.jobs, levels)
    print("level moves  win   goal  stuck  win score q10 / q25 / med / q75      left  "
          "stars 1/2/3 share      star          target")
    for n in args.levels:
        r, lv = res[n], levels[n]
        scores = [w[0] for w in r["won"]]
        rate = r["wins"] / max(1, r["games"])
        shares = star_shares(scores, lv.star)
        left = sum(w[2] for w in r["won"]) / max(1, len(r["won"]))
        flag = " <" if rate < goal(n) - 0.15 else " >" if rate > goal(n) + 0.15 else "  "
        print("%5d %5d %4.0f%% %4.0f%%%s %4d  %7d %7d %7d %7d   %5.1f   %3.0f%% %3.0f%% %3.0f%%   %-20s %s"
              % (n, lv.moves, 100 * rate, 100 * goal(n), flag, r["stuck"], quantile(scores, 0.1),
                 quantile(scores, 0.25), quantile(scores, 0.5), quantile(scores, 0.75), left,
                 100 * shares[1], 100 * shares[2], 100 * shares[3],
                 ":".join(map(str, lv.star)), target_text(lv)))
    rates = [res[n]["wins"] / max(1, res[n]["games"]) for n in args.levels]
    print("mean win rate %.0f%% over %d levels" % (100 * sum(rates) / len(rates), len(rates)))
    if args.write:
        write_table(args, {}, "moves")


def fit_key(level, seeds, games, plenty):
    """What a level's fit run depends on: everything but its moves."""
    entry = dict(level.catalogue_entry())
    entry.pop("move")
    return json.dumps([entry, L.tmx_text(level, 1), seeds, games, plenty], sort_keys=True)


def cmd_fit(args, levels):
    cache = {}
    if args.cache and os.path.exists(args.cache):
        with open(args.cache) as f:
            cache = json.load(f)
    keys = {n: fit_key(levels[n], args.seeds, args.games, args.plenty) for n in args.levels}
    todo = [n for n in args.levels if keys[n] not in cache]
    for n in todo:
        levels[n].moves = args.plenty
    res = play(todo, args.seeds, args.games, args.jobs, levels) if todo else {}
    for n in todo:
        cache[keys[n]] = res[n]
    if args.cache:
        with open(args.cache, "w") as f:
            json.dump(cache, f)
    res = {n: cache[keys[n]] for n in args.levels}
    levels_now = load_levels(args.text)
    print("level moves  win(now)  goal  fit  win(fit)   moves for 25/50/75/90%% wins  won at %d"
          % args.plenty)
    changes = {}
    for n in args.levels:
        r = res[n]
        needed = sorted(args.plenty - w[2] for w in r["won"])
        games = max(1, r["games"])
        now = levels_now[n].moves

        def rate(m):
            return sum(1 for x in needed if x <= m) / games
        top = max(now, int(now * args.max_growth))
        best = min(range(args.min_moves, top + 1), key=lambda m: (abs(rate(m) - goal(n)), m))
        if abs(rate(now) - goal(n)) <= args.tolerance or (n < 20 and best < now):
            best = now  # near enough; and the first levels may stay easier than the curve
        note = ""
        if rate(best) < goal(n) - 0.1:
            note = "  (%d moves are not enough: ease the target)" % best
        elif rate(best) > goal(n) + 0.1:
            note = "  (too easy even in %d moves: raise the target)" % best
        def moves_for(share):
            k = int(math.ceil(share * games))
            return "%5d" % needed[k - 1] if 0 < k <= len(needed) else "    -"
        print("%5d %5d  %5.0f%%  %4.0f%% %4d  %5.0f%%     %s %s %s %s        %4.0f%%%s"
              % (n, now, 100 * rate(now), 100 * goal(n), best, 100 * rate(best),
                 moves_for(0.25), moves_for(0.5), moves_for(0.75), moves_for(0.9),
                 100 * r["wins"] / games, note))
        if best != now and not note and n not in args.keep:
            changes[n] = str(best)
    if args.write:
        write_table(args, changes, "moves")


def cmd_stars(args, levels):
    res = play(args.levels, args.seeds, args.games, args.jobs, levels)
    print("level  wins  win score q10 / q25 / med / q75 / q90    star now -> proposed      "
          "share 1/2/3 now -> proposed")
    changes = {}
    for n in args.levels:
        scores = [w[0] for w in res[n]["won"]]
        star = propose_stars(scores)
        now = star_shares(scores, levels[n].star)
        if star is None:
            print("%5d %5d  too few wins to set stars" % (n, len(scores)))
            continue
        new = star_shares(scores, star)
        print("%5d %5d  %7d %7d %7d %7d %7d   %-20s -> %-20s %3.0f/%3.0f/%3.0f%% -> %3.0f/%3.0f/%3.0f%%"
              % (n, len(scores), quantile(scores, 0.1), quantile(scores, 0.25),
                 quantile(scores, 0.5), quantile(scores, 0.75), quantile(scores, 0.9),
                 ":".join(map(str, levels[n].star)), ":".join(map(str, star)),
                 100 * now[1], 100 * now[2], 100 * now[3], 100 * new[1], 100 * new[2], 100 * new[3]))
        changes[n] = ":".join(map(str, star))
    if args.write:
        write_table(args, changes, "star")


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    ap.add_argument("command", choices=["play", "fit", "stars"])
    ap.add_argument("levels", type=parse_levels)
    ap.add_argument("--seeds", default="7,11", type=lambda t: [int(s) for s in t.split(",")])
    ap.add_argument("--games", type=int, default=20, help="games per level and seed")
    ap.add_argument("-j", "--jobs", type=int, default=8)
    ap.add_argument("--design", default=DESIGN)
    ap.add_argument("--write", action="store_true", help="write the --set changes (and fit/stars: the result) into the table")
    ap.add_argument("--plenty", type=int, default=150, help="fit: the moves the levels are played with")
    ap.add_argument("--min-moves", type=int, default=10, help="fit: the fewest moves to propose")
    ap.add_argument("--max-growth", type=float, default=1.5,
                    help="fit: propose at most this many times the moves the level has")
    ap.add_argument("--cache", help="fit: a file keeping the games played, for runs that "
                    "change only the curve or the limits")
    ap.add_argument("--tolerance", type=float, default=0.07,
                    help="fit: keep the moves while the win rate is this near the goal")
    ap.add_argument("--set", action="append", default=[], type=parse_set, dest="sets",
                    metavar="N:KEY=VALUE", help="change a header key of level N first")
    ap.add_argument("--keep", default="", type=lambda t: [int(s) for s in t.split(",") if s],
                    help="fit: levels whose moves stay as they are (e.g. 7, whose guide names them)")
    args = ap.parse_args(argv[1:])
    if not os.path.exists(CLI):
        print("tune: build the game first (%s is missing)" % CLI, file=sys.stderr)
        return 1
    with open(args.design, encoding="utf-8") as f:
        args.text = f.read()
    for n, key, value in args.sets:
        args.text = set_header_key(args.text, n, key, value)
    levels = load_levels(args.text)
    {"play": cmd_play, "fit": cmd_fit, "stars": cmd_stars}[args.command](args, levels)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
