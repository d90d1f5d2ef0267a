#!/usr/bin/env python3
"""Sprout level generator: the design table -> the files the game loads.

  generate.py [--design assets/levels/design.txt] [--assets assets] [--no-tiles]

Writes ASSETS/maps/level%d.tmx for every level of the table, the extra guide boards
("map NAME" blocks: level 13's GameMapTip11_2 and _1, the thief's tip board GameMapTip180, the
item demonstrations' PropMapTip1..7), ASSETS/target.plist and the tileset picture
ASSETS/maps/tiles.png. Nothing is written when the table has a problem; the problems are
printed as "file:line: reason" and the exit status is 1. After writing, the level checker
runs over the result.
"""
import argparse
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import check  # noqa: E402
import demos  # noqa: E402
import guide  # noqa: E402
import levels as L  # noqa: E402
import rules  # noqa: E402


def split_extra_maps(text):
    """'map NAME' blocks hold boards that are not levels (level 13's guide boards, the tip
    board, the item demonstrations' miniature boards). They are
    parsed as levels with the block's board; returns (level text, {name: board text})."""
    level_lines, extra, name = [], {}, None
    for line in text.splitlines():
        words = line.split(";", 1)[0].split()
        if words and words[0] == "map":
            name = words[1] if len(words) > 1 else ""
            extra[name] = ["level 1 moves=1 collect=0:1 show=1:1:1 star=1:2:3"]
            level_lines.append("")
            continue
        if words and words[0] == "level":
            name = None
        if name is None:
            level_lines.append(line)
        else:
            extra[name].append(line)
            level_lines.append("")   # keep line numbers of the level part
    return "\n".join(level_lines), {k: "\n".join(v) for k, v in extra.items()}


def load(design_path):
    with open(design_path, encoding="utf-8") as f:
        text = f.read()
    level_text, extra_text = split_extra_maps(text)
    source = os.path.relpath(design_path, ROOT)
    levels = L.parse_design(level_text, source)
    extra = {}
    for name, body in extra_text.items():
        extra[name] = L.parse_design(body, "%s (map %s)" % (source, name))[1]
    return levels, extra


def problems_of(levels, extra):
    problems = []
    for n in range(1, L.LEVEL_COUNT + 1):
        if n not in levels:
            problems.append("the design table has no level %d" % n)
    for n, level in sorted(levels.items()):
        where = "%s: level %d" % (level.source, n)
        if not 1 <= n <= L.LEVEL_COUNT:
            problems.append("%s: level numbers run 1..%d" % (where, L.LEVEL_COUNT))
        rules.check_target(level, problems, where)
        rules.check_board(level, problems, where)
        guide.check_guides(level, problems, where)
    level13 = levels.get(13)
    for step, (name, shape) in guide.LEVEL13_MAPS.items():
        if name not in extra:
            problems.append("the design table has no 'map %s' (level 13's guide step %d)"
                            % (name, step))
        elif level13 is not None:
            guide.check_level13_map(level13, extra[name], step, shape, problems,
                                    "map %s" % name)
    for name in guide.TIP_BOARDS:
        if name not in extra:
            problems.append("the design table has no 'map %s' (a tip board)" % name)
        else:
            guide.check_tip_board(extra[name], problems, "map %s" % name)
    for number in range(1, demos.COUNT + 1):
        name = demos.map_name(number)
        if name not in extra:
            problems.append("the design table has no 'map %s' (item demonstration %d)"
                            % (name, number))
        else:
            demos.check_board(number, extra[name], problems, "map %s" % name)
    return problems


# ----------------------------------------------------------------------------- tileset

def png_columns(path):
    with open(path, "rb") as f:
        head = f.read(24)
    width = struct.unpack(">I", head[16:20])[0]
    return max(1, width // L.TILE)


def write_tiles(path):
    """Draw the tileset with the game's art (tools/assetgen). Returns its column count."""
    sys.path.insert(0, os.path.join(ROOT, "tools", "assetgen"))
    try:
        import art
    except ImportError as e:
        if os.path.exists(path):
            print("generate: the game's art cannot be drawn here (%s); %s is kept" % (e, path))
            return png_columns(path)
        print("generate: the game's art cannot be drawn here (%s); writing plain squares" % e)
        return write_plain_tiles(path)
    return art.write_tileset(path, L.TILE_CODES, tile=L.TILE)


def write_plain_tiles(path, columns=10):
    """A stand-in tileset of flat coloured squares (no drawing library needed)."""
    colours = {0: (232, 50, 43), 1: (154, 79, 214), 2: (249, 138, 28), 3: (82, 181, 42),
               4: (240, 205, 40), 5: (140, 90, 60)}

    def colour(code):
        if code in ("cell", "cell_alt"):
            return (40, 56, 107) if code == "cell" else (51, 69, 128)
        if 1 <= code <= 59:
            base = colours[code // 10]
            f = 0.5 + 0.1 * (code % 10)
            return tuple(min(255, int(v * f)) for v in base)
        if code <= 0:
            return (20, 20, 20)
        if 60 <= code <= 69:
            return (130, 130, 130)
        if 70 <= code <= 79:
            return (170, 220, 255)
        if code == 86:
            return (90, 90, 100)
        if 80 <= code <= 99:
            return (60, 140, 60)
        if code == 100:
            return (40, 56, 107)
        return (255, 200, 30)

    n = len(L.TILE_CODES)
    rows = (n + columns - 1) // columns
    w, h = columns * L.TILE, rows * L.TILE
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            i = (y // L.TILE) * columns + x // L.TILE
            edge = x % L.TILE in (0, L.TILE - 1) or y % L.TILE in (0, L.TILE - 1)
            if i >= n:
                raw.extend((0, 0, 0, 0))
            elif edge:
                raw.extend((0, 0, 0, 255))
            else:
                raw.extend(colour(L.TILE_CODES[i]) + (255,))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)
    return columns


# ----------------------------------------------------------------------------- main

def write_text(path, text):
    """Write only when the content changes, so regenerating leaves untouched files alone."""
    data = text.encode("utf-8") if isinstance(text, str) else text
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def expected_files(levels, extra, assets, columns):
    maps_dir = os.path.join(assets, "maps")
    out = {}
    for n, level in sorted(levels.items()):
        out[os.path.join(maps_dir, "level%d.tmx" % n)] = L.tmx_text(level, columns).encode()
    for name, board in sorted(extra.items()):
        board.number = 0
        out[os.path.join(maps_dir, name + ".tmx")] = L.tmx_text(board, columns).encode()
    out[os.path.join(assets, "target.plist")] = L.catalogue_bytes(levels)
    return out


def verify(levels, extra, assets):
    tiles = os.path.join(assets, "maps", "tiles.png")
    if not os.path.exists(tiles):
        print("%s: missing" % tiles)
        return 1
    stale = 0
    for path, data in expected_files(levels, extra, assets, png_columns(tiles)).items():
        try:
            with open(path, "rb") as f:
                same = f.read() == data
        except OSError:
            same = False
        if not same:
            stale += 1
            print("%s: differs from the design table (run tools/levels/generate.py)" % path)
    if stale:
        return 1
    print("generate: the maps and the catalogue match the design table")
    return 0


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    ap.add_argument("--design", default=os.path.join(ROOT, "assets", "levels", "design.txt"))
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--no-tiles", action="store_true",
                    help="keep maps/tiles.png as it is")
    ap.add_argument("--verify", action="store_true",
                    help="write nothing; fail when a map or the catalogue differs from what "
                         "the design table gives (someone forgot to regenerate)")
    args = ap.parse_args(argv[1:])
    try:
        levels, extra = load(args.design)
    except (OSError, L.DesignError) as e:
        print("generate: %s" % e, file=sys.stderr)
        return 1
    problems = problems_of(levels, extra)
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        print("generate: %d problem(s); nothing written" % len(problems), file=sys.stderr)
        return 1
    maps_dir = os.path.join(args.assets, "maps")
    tiles = os.path.join(maps_dir, "tiles.png")
    if args.verify:
        return verify(levels, extra, args.assets)
    os.makedirs(maps_dir, exist_ok=True)
    if args.no_tiles and os.path.exists(tiles):
        columns = png_columns(tiles)
    else:
        columns = write_tiles(tiles)
    changed = 0
    for path, data in expected_files(levels, extra, args.assets, columns).items():
        changed += write_text(path, data)
    print("generate: %d levels, %d boards without a level, %d file(s) changed"
          % (len(levels), len(extra), changed))
    return check.run([args.assets])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
