"""The item demonstrations' miniature boards: "PropMapTip1.tmx" .. "PropMapTip7.tmx".

Each is a 4 x 4 board on which the game plays a fixed script for one item (the shop's, the
backpack's and the target overlay's demonstrations). A script moves, removes and changes the
pieces on fixed cells, so a board must hold the right piece there, of a kind that lets the
script show what the item does. The rules below are the scripts' needs; `check_board`
refuses a board that misses one. Rows count from the bottom (row 0), as the game counts them.

  1 bomb       a bomb booster (code k7) on (2, 2), between (2, 1) and (2, 3); the swap of
               (2, 0) and (2, 1) brings a vegetable of its kind next to it, in a line with
               (2, 3); grade-1 vegetables around (2, 2) for the blast to grow
  2 potion     the catalyst (code 9) on (2, 2) swapped with an onion on (3, 2); more onions
               elsewhere, which the potion grows
  3 cross      a cross booster (code k8) on (2, 2) that the swap of (3, 1) and (2, 1) lines
               up with (2, 1) and (2, 3); a three-layer stone (68) alone on (0, 2), which the
               column beam cracks
  4 wand       an onion on (2, 1), the wand's cell, and at least two more elsewhere
  5 hammer     a vegetable on (2, 2) for the first blow, a stone alone on (2, 0) for the
               second; vegetables above both to fall in
  6 torch      an onion on (2, 2), which becomes the bomb, and at least two more elsewhere
               for its meteors
  7 jar        the jar's vegetable on (1, 2); its kind on exactly (0, 0), (3, 0), (2, 1),
               (0, 2), (1, 2), (3, 3) (the cells the refill fills), on no other cell

Every board is full: each cell holds a vegetable, or a stone and nothing else.
"""
import levels as L

COUNT = 7
SIDE = 4
ITEMS = {1: "bomb", 2: "potion", 3: "cross", 4: "magic wand", 5: "hammer", 6: "torch",
         7: "glass jar"}


def file_name(number):
    return "PropMapTip%d.tmx" % number


def map_name(number):
    return "PropMapTip%d" % number


def _kind(code):
    return code // 10


def _is_piece_code(code):
    """Vegetables of grade 1..6, the bomb (k7) and cross (k8) boosters, the catalyst 9."""
    return 1 <= code <= 59 and code // 10 <= 5 and code % 10 != 0


# What each script needs: cells whose vegetable it moves, removes or changes; cells that must
# hold a stone alone; and the checks of kinds that make it show its item.
VEGETABLE_CELLS = {
    1: [(2, 0), (2, 1), (2, 2), (2, 3), (1, 1), (1, 2), (1, 3), (3, 1), (3, 2), (3, 3)],
    2: [(3, 2), (2, 2)],
    3: [(3, 1), (2, 1), (2, 2), (2, 3), (3, 2), (3, 3)],
    4: [(2, 1)],
    5: [(2, 2), (3, 2), (3, 0)],
    6: [(2, 2), (3, 2)],
    7: [(3, 1), (3, 2), (2, 2), (1, 0), (2, 0), (1, 2), (0, 0), (3, 0), (2, 1), (0, 2), (3, 3)],
}
STONE_CELLS = {3: [((0, 2), (68,), "the cross's column beam cracks it from 68 to 67")],
               5: [((2, 0), tuple(range(60, 70)), "the hammer's second blow breaks it")]}
JAR_CELLS = [(0, 0), (3, 0), (2, 1), (0, 2), (1, 2), (3, 3)]


def _at(level, r, c):
    cell = level.cells.get((r, c))
    return cell.vegetable if cell is not None else None


def _kind_checks(number, level, say):
    veg = lambda r, c: _at(level, r, c)  # noqa: E731

    def onions_beside(cell, at_least):
        others = [(r, c) for (r, c), v in _vegetables(level) if _kind(v) == 1 and (r, c) != cell]
        if len(others) < at_least:
            say("needs at least %d more onions (codes 11..16) off row %d, column %d; it has %d"
                % (at_least, cell[0], cell[1], len(others)))

    if number == 1:
        bomb = veg(2, 2)
        if bomb is not None and bomb % 10 != 7:
            say("row 2, column 2 must hold a bomb booster (code k7), not %d" % bomb)
        elif bomb is not None:
            for c in (0, 3):
                v = veg(2, c)
                if v is not None and (_kind(v) != _kind(bomb) or not 1 <= v % 10 <= 6):
                    say("row 2, column %d must hold a vegetable of the bomb's kind %d: the swap "
                        "lines it up with the bomb" % (c, _kind(bomb)))
            v = veg(2, 1)
            if v is not None and _kind(v) == _kind(bomb):
                say("row 2, column 1 must not be of the bomb's kind: the row would be a line "
                    "before the swap")
        for r, c in ((1, 1), (1, 2), (1, 3), (3, 1), (3, 2), (3, 3)):
            v = veg(r, c)
            if v is not None and v % 10 != 1:
                say("row %d, column %d must hold a grade-1 vegetable, which the blast grows to "
                    "grade 2" % (r, c))
    elif number == 2:
        if veg(2, 2) is not None and veg(2, 2) != 9:
            say("row 2, column 2 must hold the catalyst potion (code 9)")
        v = veg(3, 2)
        if v is not None and not 11 <= v <= 15:
            say("row 3, column 2 must hold an onion of grade 1..5 (the potion grows onions)")
        onions_beside((3, 2), 2)
    elif number == 3:
        cross = veg(2, 2)
        if cross is not None and cross % 10 != 8:
            say("row 2, column 2 must hold a cross booster (code k8), not %d" % cross)
        elif cross is not None:
            for r, c in ((3, 1), (2, 3)):
                v = veg(r, c)
                if v is not None and (_kind(v) != _kind(cross) or not 1 <= v % 10 <= 6):
                    say("row %d, column %d must hold a vegetable of the cross's kind %d, which "
                        "the swap lines up with the cross" % (r, c, _kind(cross)))
            v = veg(2, 1)
            if v is not None and _kind(v) == _kind(cross):
                say("row 2, column 1 must not be of the cross's kind: the row would be a line "
                    "before the swap")
    elif number in (4, 6):
        cell = (2, 1) if number == 4 else (2, 2)
        v = veg(*cell)
        if v is not None and not 11 <= v <= 15:
            say("row %d, column %d must hold an onion of grade 1..5: the %s works on onions"
                % (cell[0], cell[1], ITEMS[number]))
        onions_beside(cell, 2)
    elif number == 7:
        target = veg(1, 2)
        if target is not None:
            k = _kind(target)
            for (r, c), v in _vegetables(level):
                if (r, c) in JAR_CELLS and _kind(v) != k:
                    say("row %d, column %d must hold the jar's kind %d (the refill fills that "
                        "cell)" % (r, c, k))
                elif (r, c) not in JAR_CELLS and _kind(v) == k:
                    say("row %d, column %d must not hold the jar's kind %d: the jar would take "
                        "it and nothing fills the cell" % (r, c, k))


def _vegetables(level):
    return sorted(((rc, cell.vegetable) for rc, cell in level.cells.items()
                   if cell.vegetable is not None))


def check_board(number, level, problems, where):
    """Refuses a miniature board that demonstration `number` cannot play."""
    mine = []

    def say(text):
        mine.append("%s: demonstration %d (%s): %s" % (where, number, ITEMS[number], text))

    if (level.rows, level.cols) != (SIDE, SIDE):
        say("the board is %d x %d; a miniature board is %d x %d"
            % (level.cols, level.rows, SIDE, SIDE))
        problems.extend(mine)
        return
    for (r, c), cell in sorted(level.cells.items()):
        if cell.vegetable is not None and not _is_piece_code(cell.vegetable):
            say("row %d, column %d: code %d is not a piece (vegetables 10 x kind + grade, "
                "boosters k7 and k8, the catalyst 9)" % (r, c, cell.vegetable))
        if cell.obstacle is not None and not 60 <= cell.obstacle <= 69:
            say("row %d, column %d: obstacle %d; a miniature board takes stones only"
                % (r, c, cell.obstacle))
        for code in cell.extra:
            say("row %d, column %d: code %d has no place on a miniature board (one piece or one "
                "stone a cell)" % (r, c, code))
        if cell.markers:
            say("row %d, column %d: guide markers %s have no use on a miniature board"
                % (r, c, ", ".join(str(m) for m in cell.markers)))
        if cell.vegetable is None and cell.obstacle is None:
            say("row %d, column %d is empty; every cell holds a vegetable or a stone" % (r, c))
        if cell.vegetable is not None and cell.obstacle is not None:
            say("row %d, column %d: a vegetable on a stone" % (r, c))
    for r, c in VEGETABLE_CELLS[number]:
        if _at(level, r, c) is None:
            say("row %d, column %d needs a vegetable: the script moves, removes or changes it"
                % (r, c))
    for (r, c), types, why in STONE_CELLS.get(number, []):
        cell = level.cells.get((r, c))
        if cell is None or cell.obstacle not in types:
            want = "a stone of three layers (68)" if types == (68,) else "a stone"
            say("row %d, column %d needs %s: %s" % (r, c, want, why))
    _kind_checks(number, level, say)
    problems.extend(mine)


def number_of_file(path):
    import os
    import re
    m = re.fullmatch(r"PropMapTip(\d+)(?:_.*)?\.tmx", os.path.basename(path))
    if not m or not 1 <= int(m.group(1)) <= COUNT:
        return None
    return int(m.group(1))


def check_file(path, number, problems):
    """A shipped board file. -> True when it could be read."""
    import rules
    try:
        tilemap = L.read_tmx(path)
    except ValueError as e:
        problems.append("%s: %s" % (path, e))
        return False
    if not rules.check_map_objects(tilemap, problems, path):
        return False
    check_board(number, L.level_from_map(0, tilemap), problems, path)
    return True
