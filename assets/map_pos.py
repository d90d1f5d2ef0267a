#!/usr/bin/env python3
"""Writes mapPos.plist: where the 160 level buttons sit on the level map.

    python3 assets/map_pos.py            # rewrites assets/mapPos.plist
    python3 assets/map_pos.py --check    # only checks the file against the rules below

The map is six backgrounds of 800 x 1100 stacked from the bottom, one per section of 20
levels. Positions are map-file points: x 0..800 (400 is the middle of the screen), y counted
downwards from the top of a 6500-unit map, so the game places a point at map-node height
(6500 - y) + 150 and section i (0-based) covers map-node heights 1100 i .. 1100 (i + 1).

The road is a snake: each section holds four rows of five buttons, joined at the ends by
round turns, climbing from the bottom of its background to below the part that the next
section's grey cover hangs over it (its lowest 200 units). Rows swing a little so the road
does not look ruled. Levels 121..160 continue the road above the top of the map (the game
uses only 1..120; the file holds 160 entries all the same).

The rules every layout must keep (the game's tests check the shipped file with them too):
  - each section's 20 buttons lie on that section's background,
  - clear of the 200 units the next section's partial cover hangs down,
  - apart from each other (buttons are 72 units wide, their stars hang below them),
  - within reach of the map's horizontal scroll (the map node is drawn at 1.5 times and
    may move from -360 to 0, on a screen 800 units wide).
"""
import math
import os
import sys

SECTION_H = 1100
COVER_HANG = 200
LEVELS = 160
PER_SECTION = 20

# Margins of a button centre: its half-size at the bottom; at the top also the carriage's
# foot, so a section's last level stays visible above the cover's edge.
BOTTOM_MARGIN = 90
TOP_MARGIN = 80
MIN_APART = 90
REACH_MIN_X, REACH_MAX_X = 36, 737  # 54 screen units from the edges at scale 1.5, -360..0


def section_positions(section):
    """The 20 (x, node_y) points of one section: rows of five, turning at the ends."""
    bottom = SECTION_H * section + BOTTOM_MARGIN
    top = SECTION_H * (section + 1) - COVER_HANG - TOP_MARGIN
    rows = 4
    row_gap = (top - bottom) / (rows - 1)
    # four rows end on the left, where the next section starts: the road climbs straight on
    left_first = True
    lo, hi = 150.0, 650.0
    points = []
    for r in range(rows):
        forward = (r % 2 == 0) == left_first
        for c in range(5):
            t = c / 4.0
            x = lo + (hi - lo) * (t if forward else 1.0 - t)
            # the row bows upwards in its middle and climbs a little along the way
            y = bottom + r * row_gap + 34 * math.sin(math.pi * t) + 14 * (2 * t - 1)
            points.append((round(x, 1), round(y, 1)))
    return points


def all_positions():
    out = {}
    for n in range(1, LEVELS + 1):
        section, k = divmod(n - 1, PER_SECTION)
        x, node_y = section_positions(section)[k]
        out[n] = (x, round(6650.0 - node_y, 1))  # map-file y: node height (6500 - y) + 150
    return out


def problems(positions, sections=6):
    """Every rule a layout breaks, as text lines (none for a good one)."""
    found = []
    for section in range(sections):
        lo = SECTION_H * section
        hi = SECTION_H * (section + 1) - COVER_HANG
        pts = []
        for n in range(section * PER_SECTION + 1, (section + 1) * PER_SECTION + 1):
            x, y = positions[n]
            node_y = 6650.0 - y
            pts.append((n, x, node_y))
            if not (lo + 36 <= node_y <= hi - 36):
                found.append("level %d: height %.1f is not on section %d clear of the cover (%d..%d)"
                             % (n, node_y, section + 1, lo + 36, hi - 36))
            if not (REACH_MIN_X <= x <= REACH_MAX_X):
                found.append("level %d: x %.1f is out of the scroll's reach" % (n, x))
        for i in range(len(pts)):
            for j in range(i + 1, len(pts)):
                d = math.hypot(pts[i][1] - pts[j][1], pts[i][2] - pts[j][2])
                if d < MIN_APART:
                    found.append("levels %d and %d are %.1f apart" % (pts[i][0], pts[j][0], d))
    return found


def plist_text(positions):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>']
    for n in range(1, LEVELS + 1):
        x, y = positions[n]
        lines += ['    <key>%d</key>' % n, '    <dict>', '        <key>position</key>',
                  '        <string>{%g, %g}</string>' % (x, y), '    </dict>']
    lines += ['</dict>', '</plist>', '']
    return "\n".join(lines)


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mapPos.plist")
    positions = all_positions()
    bad = problems(positions)
    if bad:
        sys.stderr.write("the layout breaks the placement rules:\n  " + "\n  ".join(bad) + "\n")
        return 1
    text = plist_text(positions)
    if "--check" in sys.argv[1:]:
        with open(path) as f:
            if f.read() != text:
                sys.stderr.write("%s is not what this script writes; run it\n" % path)
                return 1
        return 0
    with open(path, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
