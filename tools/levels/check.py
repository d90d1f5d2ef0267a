#!/usr/bin/env python3
"""Sprout level checker: refuses level files the game cannot load, fill, guide or win.

  check.py ASSETS_DIR        check ASSETS_DIR/target.plist, ASSETS_DIR/maps/level1..120.tmx and
                             the guide and item demonstration boards beside them
  check.py FILE...           check the given maps (.tmx) and catalogues (.plist) on their own
  check.py --self-test       every broken fixture in tools/levels/testdata must be refused

Each problem is printed as "file: reason"; the exit status is 1 when there is any, else 0
with a one-line summary.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import demos  # noqa: E402
import guide  # noqa: E402
import levels as L  # noqa: E402
import rules  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def check_catalogue(path, problems, full=True):
    """-> {number: Level with the catalogue's fields} for the usable entries."""
    out = {}
    try:
        data = L.read_catalogue(path)
    except ValueError as e:
        problems.append("%s: %s" % (path, e))
        return out
    local = []
    if full:
        for n in range(1, L.LEVEL_COUNT + 1):
            if str(n) not in data:
                local.append("level %d is missing" % n)
    for key in data:
        if not re.fullmatch(r"[1-9]\d*", str(key)):
            local.append("key %r is not a level number" % key)
            continue
        if int(key) > L.LEVEL_COUNT:
            local.append("key %s: only levels 1..%d can be played" % (key, L.LEVEL_COUNT))
            continue
        level = rules.check_entry(key, data[key], local)
        if level is not None:
            mine = []
            rules.check_target(level, mine, "level %s" % key)
            local.extend(mine)
            out[level.number] = level
    problems.extend("%s: %s" % (path, p) for p in local)
    return out


def load_map(path, problems):
    try:
        tilemap = L.read_tmx(path)
    except ValueError as e:
        problems.append("%s: %s" % (path, e))
        return None
    if not rules.check_map_objects(tilemap, problems, path):
        return None
    return tilemap


def level_number(path):
    m = re.fullmatch(r"level(\d+)(?:_.*)?\.tmx", os.path.basename(path))
    return int(m.group(1)) if m else None


def check_level_map(path, number, entry, problems, catalogue_path=None):
    """One level map, with its catalogue entry when there is one. -> the board or None."""
    tilemap = load_map(path, problems)
    if tilemap is None:
        return None
    level = L.level_from_map(number or 0, tilemap)
    if entry is not None:
        for field in ("moves", "target_type", "collect", "shapes", "show", "thief", "star"):
            setattr(level, field, getattr(entry, field))
        mine = []
        rules.check_board(level, mine, path)
        problems.extend(mine)
    else:
        # without a catalogue only the board itself can be judged
        level.show = [1] * 6
        level.target_type = 1
        mine = []
        rules.check_board(level, mine, path)
        problems.extend(mine)
    if number is not None:
        guide.check_guides(level, problems, path)
    return level


def check_small_maps(maps_dir, level13, problems):
    for step, (name, shape) in sorted(guide.LEVEL13_MAPS.items()):
        path = os.path.join(maps_dir, name + ".tmx")
        if not os.path.exists(path):
            problems.append("%s: missing (level 13's guide step %d reads it)" % (path, step))
            continue
        tilemap = load_map(path, problems)
        if tilemap is None:
            continue
        if level13 is not None and (tilemap.width, tilemap.height) != (level13.cols,
                                                                       level13.rows):
            problems.append("%s: %d x %d, level 13's board is %d x %d"
                            % (path, tilemap.width, tilemap.height, level13.cols, level13.rows))
            continue
        small = L.level_from_map(0, tilemap)
        mine = []
        for (r, c), cell in sorted(small.cells.items()):
            for code in cell.codes():
                if not (L.is_vegetable_code(code) or L.is_marker_code(code)):
                    mine.append("%s: cell (row %d, column %d): code %d; the small board takes "
                                "vegetables and guide markers only" % (path, r, c, code))
        problems.extend(mine)
        if level13 is not None and not mine:
            guide.check_level13_map(level13, small, step, shape, problems, path)
    for name in guide.TIP_BOARDS:
        path = os.path.join(maps_dir, name + ".tmx")
        if not os.path.exists(path):
            problems.append("%s: missing (a tip board the guides show)" % path)
            continue
        tilemap = load_map(path, problems)
        if tilemap is not None:
            guide.check_tip_board(L.level_from_map(0, tilemap), problems, path)


def check_demo_maps(maps_dir, problems):
    for number in range(1, demos.COUNT + 1):
        path = os.path.join(maps_dir, demos.file_name(number))
        if not os.path.exists(path):
            problems.append("%s: missing (item demonstration %d reads it)" % (path, number))
            continue
        demos.check_file(path, number, problems)


def check_assets(assets, problems):
    catalogue_path = os.path.join(assets, "target.plist")
    maps_dir = os.path.join(assets, "maps")
    entries = {}
    if os.path.exists(catalogue_path):
        entries = check_catalogue(catalogue_path, problems)
    else:
        problems.append("%s: missing" % catalogue_path)
    boards = 0
    level13 = None
    for n in range(1, L.LEVEL_COUNT + 1):
        path = os.path.join(maps_dir, "level%d.tmx" % n)
        if not os.path.exists(path):
            problems.append("%s: missing" % path)
            continue
        entry = entries.get(n)
        level = check_level_map(path, n, entry, problems, catalogue_path)
        if level is not None:
            boards += 1
            if n == 13:
                level13 = level
    check_small_maps(maps_dir, level13, problems)
    check_demo_maps(maps_dir, problems)
    return "checked %d level maps and %d catalogue entries in %s" % (boards, len(entries), assets)


def check_files(paths, problems):
    for path in paths:
        if path.endswith(".plist"):
            check_catalogue(path, problems)
        elif path.endswith(".tmx") and os.path.basename(path).startswith(guide.TIP_BOARDS):
            tilemap = load_map(path, problems)
            if tilemap is not None:
                guide.check_tip_board(L.level_from_map(0, tilemap), problems, path)
        elif demos.number_of_file(path) is not None:
            demos.check_file(path, demos.number_of_file(path), problems)
        elif path.endswith(".tmx"):
            check_level_map(path, level_number(path), None, problems)
        else:
            problems.append("%s: neither a map (.tmx) nor a catalogue (.plist)" % path)
    return "checked %d file(s)" % len(paths)


def run(args, out=sys.stdout):
    problems = []
    if len(args) == 1 and os.path.isdir(args[0]):
        summary = check_assets(args[0], problems)
    else:
        summary = check_files(args, problems)
    for p in problems:
        print(p, file=out)
    if problems:
        print("%d problem(s)" % len(problems), file=out)
        return 1
    print("%s: no problems" % summary, file=out)
    return 0


def self_test():
    """Each fixture names the reason it must be refused for in a line "expect: TEXT"."""
    import io
    folder = os.path.join(HERE, "testdata")
    failures = 0
    count = 0
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not name.endswith((".tmx", ".plist")):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            expects = re.findall(r"expect: (.+?)\s*(?:-->|$)", f.read(), re.M)
        count += 1
        buf = io.StringIO()
        status = run([path], buf)
        output = buf.getvalue()
        if not expects:
            if status != 0:
                failures += 1
                print("FAIL %s: a good fixture was refused:\n%s" % (name, output))
            continue
        if status != 1:
            failures += 1
            print("FAIL %s: accepted, expected: %s" % (name, "; ".join(expects)))
            continue
        for e in expects:
            if e not in output:
                failures += 1
                print("FAIL %s: refused, but not for %r:\n%s" % (name, e, output))
    if count == 0:
        print("FAIL: no fixtures in %s" % folder)
        return 1
    print("self-test: %d fixture(s), %d failure(s)" % (count, failures))
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return run(argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
