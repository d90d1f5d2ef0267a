#!/usr/bin/env python3
"""Records a desktop session driven by real mouse and key events and replays it headless.

Run under an X server (for example `xvfb-run -a python3 tools/record/record_replay.py ...`):
it starts the desktop runner with --record on a fresh store, plays a few swaps on level 5 with
xdotool (each swap found on the board the window shows, which it learns by replaying the
recording so far with `sprout-cli drive`), opens the settings bar and turns the music off,
sends the window away and back (focus out and in) and presses the Back key, then ends the
session. The recording must replay with `sprout-cli drive` to the same board, score, store
and sounds (its closing expect lines hold: exit 0), and two replays must print the same bytes.

Exit 0 when all of that holds; 1 (with the reason) otherwise.
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WINDOW = (450, 720)   # the runner's default window, the design aspect
DESIGN = (800, 1280)
SEED, NOW, LEVEL = 5, "2024-06-01 10:00:00", 5


def fail(message):
    print("record_replay: " + message, file=sys.stderr)
    sys.exit(1)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def xdotool(*args):
    r = run(["xdotool", *map(str, args)])
    if r.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(map(str, args)), r.stderr.strip()))
    return r.stdout.strip()


def pixel(x, y):
    """A design point (origin bottom left) as a window pixel (origin top left)."""
    return (round(x * WINDOW[0] / DESIGN[0]), round((DESIGN[1] - y) * WINDOW[1] / DESIGN[1]))


def cell_centre(board, row, col):
    # KernelGame::getPoint with the level's map of 78-unit tiles.
    x = col * 78 + 39 - board["cols"] * 39 + DESIGN[0] / 2
    y = row * 78 + 39 - board["rows"] * 39 - 100 + DESIGN[1] / 2
    return x, y


def find_swap(board, tried):
    """A swap of two free neighbouring vegetables that lines up three of a kind."""
    rows, cols = board["rows"], board["cols"]
    grid = {}
    for c in board["cells"]:
        piece = c["piece"]
        if piece is not None and c["obstacle"] is None and piece % 10 in range(1, 7):
            grid[(c["row"], c["col"])] = piece // 10

    def lines_at(g, r, c):
        k = g.get((r, c))
        if k is None:
            return False
        for dr, dc in ((0, 1), (1, 0)):
            n = 1
            for s in (1, -1):
                rr, cc = r + s * dr, c + s * dc
                while g.get((rr, cc)) == k:
                    n += 1
                    rr, cc = rr + s * dr, cc + s * dc
            if n >= 3:
                return True
        return False

    for (r, c) in sorted(grid):
        for d, (dr, dc) in (("d", (0, 1)), ("w", (1, 0))):
            other = (r + dr, c + dc)
            if other not in grid or (r, c, d) in tried:
                continue
            g = dict(grid)
            g[(r, c)], g[other] = g[other], g[(r, c)]
            if lines_at(g, r, c) or lines_at(g, *other):
                return r, c, d
    return None


class Session:
    def __init__(self, args, folder):
        self.args, self.folder = args, folder
        self.recording = os.path.join(folder, "session.txt")
        # In a sanitizer build the window's own leak check is off: the X client libraries and
        # the display drivers SDL loads (and unloads at its end) keep allocations of their own
        # that LeakSanitizer cannot tell apart. The runner's teardown is leak-checked headless
        # by the engine's tests; every other check stays on here.
        env = dict(os.environ, SPROUT_STORE=os.path.join(folder, "settings.db"),
                   SPROUT_DATA_DIR=folder,
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        self.log = open(os.path.join(folder, "runner.log"), "w")
        self.proc = subprocess.Popen(
            [args.sprout, "--record", self.recording, "--seed", str(SEED), "--now", NOW,
             "--level", str(LEVEL), "--window", "%dx%d" % WINDOW],
            stdout=self.log, stderr=subprocess.STDOUT, env=env)
        self.window = xdotool("search", "--sync", "--name", "^Sprout$").split()[0]

    def board(self):
        """The board the window shows once at rest: the recording so far, replayed."""
        with open(self.recording) as f:
            script = f.read() + "idle 60\nboard\n"
        r = run([self.args.cli, "drive", "--script", "-"], input=script)
        last = json.loads(r.stdout.strip().splitlines()[-1])
        if not last.get("ok"):
            fail("the recording so far does not replay: " + r.stdout[-500:])
        return last

    def mouse(self, *points, hold=0.03):
        x, y = pixel(*points[0])
        xdotool("mousemove", "--window", self.window, x, y, "mousedown", 1)
        for p in points[1:]:
            time.sleep(hold)
            x, y = pixel(*p)
            xdotool("mousemove", "--window", self.window, x, y)
        time.sleep(hold)
        xdotool("mouseup", 1)

    def tap(self, point):
        x, y = pixel(*point)
        xdotool("mousemove", "--window", self.window, x, y, "click", 1)

    def swipe(self, board, row, col, direction):
        x, y = cell_centre(board, row, col)
        dx, dy = {"d": (40, 0), "w": (0, 40)}[direction]
        self.mouse((x, y), (x + dx / 2, y + dy / 2), (x + dx, y + dy))

    def end(self):
        self.proc.send_signal(signal.SIGTERM)  # the window closes as when its close box is hit
        try:
            code = self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("the runner did not end")
        if code != 0:
            self.log.flush()
            with open(self.log.name) as f:
                tail = f.read()[-3000:]
            fail("the runner ended with %d:\n%s" % (code, tail))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sprout", required=True, help="the desktop runner")
    parser.add_argument("--cli", required=True, help="sprout-cli")
    parser.add_argument("--keep", help="copy the recording here")
    args = parser.parse_args()
    for tool in ("xdotool",):
        if not shutil.which(tool):
            fail(tool + " is not installed")
    if not os.environ.get("DISPLAY"):
        fail("no X display (run it under xvfb-run)")

    with tempfile.TemporaryDirectory(prefix="sprout-record-") as folder:
        s = Session(args, folder)
        try:
            time.sleep(5)  # loading, then the level's target overlay
            tried, swaps = set(), 0
            for _ in range(3):
                board = s.board()
                swap = find_swap(board, tried)
                if not swap:
                    break
                tried.add(swap)
                s.swipe(board, *swap)
                swaps += 1
                time.sleep(3)  # the board comes to rest
            if swaps == 0:
                fail("no swap found on the board")
            # The settings bar: open it, turn the music off, close it.
            s.tap((700, 75))
            time.sleep(0.6)
            s.tap((700, 180))
            time.sleep(0.6)
            s.mouse((700, 75), (701, 76))  # a press that moves a little, as fingers do
            time.sleep(0.6)
            # Away and back: the window loses the focus and gets it again.
            xdotool("windowfocus", s.window)
            time.sleep(0.3)
            root = xdotool("search", "--maxdepth", "0", "--name", "")
            xdotool("windowfocus", root.split()[0] if root else "0")
            time.sleep(1.2)
            xdotool("windowfocus", s.window)
            time.sleep(0.5)
            xdotool("key", "--clearmodifiers", "Escape")  # the Back key: the bar opens
            time.sleep(1.0)
        finally:
            s.end()
        if args.keep:
            shutil.copy(s.recording, args.keep)
        with open(s.recording) as f:
            recording = f.read()
        for needed in ("touch down", "tap ", "key back", "expect cells", "expect values"):
            if needed not in recording:
                fail("the recording has no \"%s\" line:\n%s" % (needed, recording[:3000]))
        replays = [run([args.cli, "drive", "--script", s.recording]) for _ in range(2)]
        if replays[0].returncode != 0:
            bad = [l for l in replays[0].stdout.splitlines() if '"ok":false' in l]
            fail("the replay does not end where the session did (exit %d):\n%s" %
                 (replays[0].returncode, "\n".join(l[:400] for l in bad)))
        if replays[0].stdout != replays[1].stdout:
            fail("two replays of one recording printed different bytes")
        final = [json.loads(l) for l in replays[0].stdout.splitlines()]
        score = next((l["score"] for l in final if l.get("cmd") == "board"), 0)
        if score <= 0:
            fail("the swaps scored nothing")
        away = "background" in recording and "foreground" in recording
        print("record_replay: %d swaps, score %d, %s; the replay ends on the same board, store "
              "and sounds" % (swaps, score, "away and back" if away else "never away"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
