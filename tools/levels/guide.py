"""The newcomer guides' demands on level maps, and a small replay of the guided moves.

A guide step lifts the cells of its markers above a dark mask and lets the player make
exactly the move the step shows (markers: see README). The texts of each guide are fixed in
the game, so the map must carry the cells that make the text true: level 4's step 5 says
"Form 4 ..." and its marked swap has to make a line of four on the board as it stands after
steps 6's move. This module replays the guided moves with the game's match rules on the
vegetables the map places (random vegetables are unknown and never assumed to match) and
reports every step that would not do what its guide says.
"""
import levels as L

# What each guide level needs. Steps are listed in the order they run (the step digit counts
# down). "move": the two 10k markers are the cells to swap and the swap must make `effect`
# ("plain", "four", "LT", "five", "bomb", "L"); `kind` pins the line's kind; `picture`: the
# guide needs a picture point to step on (levels other than 4 and the item levels).
# "item": the 10k marker is the cell to use an item on. `booster`: while the guide runs the
# level's booster sits on a fixed cell (game row, column), which must hold a plain vegetable
# and lie in the step's line; the line must also form when the player brought no booster.
GUIDES = {
    1: [dict(step=2, kind="move", effect="plain", picture=True)],
    4: [dict(step=6, kind="move", effect="plain"),
        dict(step=5, kind="move", effect="four"),
        dict(step=4, kind="move", effect="LT"),
        dict(step=3, kind="move", effect="five"),
        dict(step=2, kind="move", effect="bomb")],
    9: [dict(step=2, kind="move", effect="bomb", picture=True, chain=10)],
    11: [dict(step=1, kind="item", item="hammer")],
    12: [dict(step=1, kind="item", item="wand")],
    13: [dict(step=3, kind="move", effect="L", line_kind=0, picture=True)],
    15: [dict(step=1, kind="item", item="jar", line_kind=1)],
    17: [dict(step=1, kind="item", item="torch", line_kind=0)],
    21: [dict(step=1, kind="move", effect="any", booster="catalyst", cell=(5, 2))],
    22: [dict(step=1, kind="move", effect="any", booster="bomb", cell=(3, 2))],
    23: [dict(step=1, kind="move", effect="any", booster="cross", cell=(4, 3))],
}
# Levels whose guide runs without cells of the map (markers there would change its course or
# lock the board: outside the guide levels a marker leaves every vegetable below the mask).
NO_MARKERS = {6, 7, 18}
# Level 13 swaps in two small boards of its own for steps 2 and 1.
LEVEL13_MAPS = {2: ("GameMapTip11_2", "T"), 1: ("GameMapTip11_1", "five")}

EFFECT_NAMES = {1: "plain", 12: "four", 22: "four", 3: "LT", 5: "LT", 4: "five"}


class Piece:
    __slots__ = ("kind", "grade")

    def __init__(self, kind, grade):
        self.kind = kind      # None: a random vegetable, of a kind nobody can count on
        self.grade = grade


class Board:
    """The board as the guide replay sees it: pieces, obstacles, the game's match rules."""

    def __init__(self, level):
        self.R, self.C = level.rows, level.cols
        self.obs = {}
        self.p = {}
        for (r, c), cell in level.cells.items():
            if cell.obstacle is not None:
                self.obs[(r, c)] = cell.obstacle
            if cell.vegetable is not None and L.is_vegetable_code(cell.vegetable):
                self.p[(r, c)] = Piece(cell.vegetable // 10, cell.vegetable % 10)
            elif cell.holds_vegetable():
                self.p[(r, c)] = Piece(None, 1)
        self.bombs = []
        self.random_bomb = None

    def inside(self, r, c):
        return 0 <= r < self.R and 0 <= c < self.C

    def extends(self, r, c, kind):
        piece = self.p.get((r, c))
        o = self.obs.get((r, c))
        return (kind is not None and piece is not None and piece.kind == kind and
                (o is None or o >= 86))

    def run(self, r, c, dr, dc):
        piece = self.p.get((r, c))
        if piece is None:
            return []
        out = []
        for sign in (-1, 1):
            i = 1
            while self.extends(r + sign * i * dr, c + sign * i * dc, piece.kind):
                out.append((r + sign * i * dr, c + sign * i * dc))
                i += 1
        return out

    def lists(self, r, c):
        piece = self.p[(r, c)]
        vert, horz = [], []
        for out, (dr, dc) in ((vert, (1, 0)), (horz, (0, 1))):
            lo = hi = True
            i = 1
            while lo or hi:
                if lo:
                    if self.extends(r - i * dr, c - i * dc, piece.kind):
                        out.append((r - i * dr, c - i * dc))
                    else:
                        lo = False
                if hi:
                    if self.extends(r + i * dr, c + i * dc, piece.kind):
                        out.append((r + i * dr, c + i * dc))
                    else:
                        hi = False
                i += 1
        return vert, horz

    def in_line(self, r, c):
        if (r, c) not in self.p:
            return False
        v, h = self.lists(r, c)
        return len(v) >= 2 or len(h) >= 2

    def classify(self, r, c):
        """-> (effect, partners) as the game's ValidationItem with act, or None."""
        if (r, c) not in self.p or self.p[(r, c)].kind is None:
            return None
        vert, horz = self.lists(r, c)
        V, H = 1 + len(vert), 1 + len(horz)
        if H in (3, 4) and V < 3 and any(len(self.run(*q, 1, 0)) >= 2 for q in horz):
            return None
        if V in (3, 4) and H < 3 and any(len(self.run(*q, 0, 1)) >= 2 for q in vert):
            return None
        if H < 3 and V < 3:
            return None
        if V >= 5:
            return 4, vert + (horz if H >= 3 else [])
        if H >= 5:
            return 4, horz + (vert if V >= 3 else [])
        if V < 3:
            return (12 if H == 4 else 1), horz
        if H < 3:
            return (22 if V == 4 else 1), vert
        partners = horz + vert
        count = sum(1 for q in ((r, c + 2), (r, c - 2), (r + 2, c), (r - 2, c))
                    if q in partners)
        return (3 if count == 1 else 5), partners

    # -- what a merge does
    def raise_grade(self, r, c, steps=1):
        piece = self.p.get((r, c))
        if piece is None:
            return
        piece.grade = min(6, piece.grade + steps)
        if piece.grade >= 6:
            self.push_bomb((r, c))

    def push_bomb(self, cell):
        if cell not in self.bombs:
            self.bombs.append(cell)
            if self.p[cell].kind is None and self.random_bomb is None:
                self.random_bomb = cell

    def beam(self, r, c, dr, dc):
        i = 1
        while True:
            q = (r + i * dr, c + i * dc)
            if not self.inside(*q):
                return
            o = self.obs.get(q)
            if o is not None and o >= 1:
                return
            self.raise_grade(*q)
            i += 1

    def merge(self, r, c, effect, partners):
        centre = self.p[(r, c)]
        s = centre.grade + sum(self.p[q].grade for q in partners)
        for q in partners:
            self.clear(q)
        centre.grade = min(6, s - 1)
        if s - 1 > 5 and not self.in_line(r, c):
            self.push_bomb((r, c))
        if effect in (3, 5, 4):
            if effect == 4:
                for q, piece in list(self.p.items()):
                    if q != (r, c) and piece.kind == centre.kind and piece.grade < 6:
                        self.raise_grade(*q)
            for d in ((0, 1), (0, -1), (1, 0), (-1, 0)):
                self.beam(r, c, *d)
        elif effect == 12:
            self.beam(r, c, 0, 1)
            self.beam(r, c, 0, -1)
        elif effect == 22:
            self.beam(r, c, 1, 0)
            self.beam(r, c, -1, 0)

    def clear(self, q):
        self.p.pop(q, None)
        if q in self.bombs:
            self.bombs.remove(q)

    def merge_all(self):
        """Whole-board pass, bottom row first, as the game's ValidationAll with act."""
        merged = False
        for r in range(self.R):
            for c in range(self.C):
                o = self.obs.get((r, c))
                if o is not None and o != L.CHAIN:
                    continue
                m = self.classify(r, c)
                if m:
                    self.merge(r, c, *m)
                    merged = True
        return merged

    def fall(self):
        """Straight falls (through -1 holes); new vegetables from the top are random."""
        for c in range(self.C):
            for r in range(self.R):
                if (r, c) in self.p or self.obs.get((r, c)) is not None:
                    continue
                src = None
                for rr in range(r + 1, self.R):
                    o = self.obs.get((rr, c))
                    if o == -1:
                        continue
                    if o is not None:
                        break
                    if (rr, c) in self.p:
                        src = (rr, c)
                    break
                if src is not None:
                    self.p[(r, c)] = self.p.pop(src)
                    if src in self.bombs:
                        self.bombs[self.bombs.index(src)] = (r, c)
                elif all(self.obs.get((rr, c)) in (None, -1, 0) for rr in range(r + 1, self.R)):
                    self.p[(r, c)] = Piece(None, 1)
            # cells still empty are filled from above in a later pass of this loop

    def settle(self):
        """Refill and cascade until rest, exploding queued bombs one per rest.
        Returns the number of bombs that exploded one after another."""
        chain = 0
        for _ in range(200):
            self.fall()
            if self.bombs:
                b = self.bombs.pop(0)
                kind = self.p[b].kind
                for q, piece in list(self.p.items()):
                    if q != b and kind is not None and piece.kind == kind and piece.grade < 6:
                        self.raise_grade(*q)
                self.clear(b)
                chain += 1
                continue
            if self.merge_all():
                continue
            return chain
        return chain


def _markers_by_step(level):
    steps = {}
    for (r, c), cell in level.cells.items():
        for m in cell.markers:
            steps.setdefault(m % 10, []).append((m, (r, c)))
    return steps


def _picture_problems(where, step, marks):
    out = []
    counts = {}
    for m, _ in marks:
        t = m // 10
        group = {11: "pair", 13: "pair", 12: "group", 14: "group"}.get(t, t)
        if t >= 11 and t != 15:
            counts[group] = counts.get(group, 0) + 1
    for group, n in counts.items():
        if n != 2:
            out.append("%s: guide step %d has %d picture marker(s) of the %s range; a picture "
                       "point takes exactly two (it lands midway)" % (where, step, n, group))
    return out, bool(counts)


def check_guides(level, problems, where):
    """Guide demands of one level map (level.number decides which guide runs)."""
    n = level.number
    steps = _markers_by_step(level)
    if n not in GUIDES:
        if steps:
            why = ("its guide uses no cells of the map" if n in NO_MARKERS else
                   "it has no guide, and a marker keeps every vegetable below the guide mask, "
                   "so no swap is ever allowed")
            problems.append("%s: guide markers on a level where %s" % (where, why))
        return
    guide_steps = GUIDES[n]
    wanted = {s["step"] for s in guide_steps}
    for k in sorted(set(steps) - wanted):
        problems.append("%s: guide markers for step %d, which the guide of level %d never "
                        "shows" % (where, k, n))
    board = Board(level)
    for s in guide_steps:
        k = s["step"]
        marks = steps.get(k, [])
        if not marks:
            problems.append("%s: the guide's step %d has no markers" % (where, k))
            return
        pics, has_picture = _picture_problems(where, k, marks)
        problems.extend(pics)
        if s.get("picture") and not has_picture:
            problems.append("%s: guide step %d needs a picture point (two 12k/11k/16k/17k/18k "
                            "markers) or the guide cannot step on" % (where, k))
        lifted = {cell for _, cell in marks}
        move = [cell for m, cell in marks if m // 10 == 10]
        if s["kind"] == "item":
            if len(move) != 1:
                problems.append("%s: item step %d needs exactly one 10k marker on the cell to "
                                "use the item on" % (where, k))
                continue
            cell = move[0]
            piece = board.p.get(cell)
            if s["item"] == "hammer":
                if piece is None and board.obs.get(cell, 0) < 1:
                    problems.append("%s: the hammer step's cell is empty" % where)
            else:
                want = s.get("line_kind")
                if piece is None or piece.kind is None or (want is not None and
                                                           piece.kind != want):
                    problems.append("%s: the %s step's cell must hold a placed %s"
                                    % (where, s["item"], L.KIND_NAMES[want] if want is not None
                                       else "vegetable"))
            continue
        if len(move) != 2 or abs(move[0][0] - move[1][0]) + abs(move[0][1] - move[1][1]) != 1:
            problems.append("%s: guide step %d needs two 10k markers on two neighbouring cells "
                            "(the swap)" % (where, k))
            return
        a, b = move
        for cell in (a, b):
            if board.obs.get(cell) is not None:
                problems.append("%s: guide step %d swaps cell (row %d, column %d), which has an "
                                "obstacle" % (where, k, cell[0], cell[1]))
                return
        if s.get("booster") == "catalyst" and s["cell"] not in move:
            problems.append("%s: the potion step must swap its fixed cell (row %d, column %d)"
                            % (where, s["cell"][0], s["cell"][1]))
        if "booster" in s:
            _check_booster_cell(board, s, where, problems)
        pa, pb = board.p.get(a), board.p.get(b)
        if pa is None or pb is None or pa.kind is None or pb.kind is None:
            problems.append("%s: guide step %d swaps a cell without a placed vegetable (place "
                            "them with vNN)" % (where, k))
            return
        board.p[a], board.p[b] = pb, pa
        merges = []
        # the cell the dragged vegetable lands in is classified first; the guide lets the
        # player drag either one, so a step must work both ways round
        first = board.classify(*b) or board.classify(*a)
        if first is None:
            problems.append("%s: guide step %d: swapping (row %d, column %d) with (row %d, "
                            "column %d) makes no line" % (where, k, a[0], a[1], b[0], b[1]))
            return
        for cell in (b, a):
            m = board.classify(*cell)
            if m:
                merges.append((cell, m))
                line = [cell] + m[1]
                missing = [q for q in line if q not in lifted]
                if missing:
                    problems.append("%s: guide step %d: cells %s of the line are not lifted "
                                    "(mark them, e.g. with 15%d)" % (where, k, missing, k))
                if "booster" in s and s["cell"] not in line:
                    problems.append("%s: the %s step's line does not take in the booster's "
                                    "cell (row %d, column %d)"
                                    % (where, s["booster"], s["cell"][0], s["cell"][1]))
                board.merge(cell[0], cell[1], *m)
        effect, _ = merges[0][1]
        centre = board.p.get(merges[0][0])
        want = s["effect"]
        got = EFFECT_NAMES[effect]
        if want == "bomb":
            if not board.bombs:
                problems.append("%s: guide step %d must grow a vegetable to grade 6; the "
                                "merge makes grade %d" % (where, k, centre.grade))
        elif want == "L":
            if effect != 5:
                problems.append("%s: guide step %d must make an L; it makes a %s merge"
                                % (where, k, got))
        elif want != "any" and got != want:
            problems.append("%s: guide step %d must make a %s merge; it makes a %s merge"
                            % (where, k, want, got))
        if s.get("line_kind") is not None and centre.kind != s["line_kind"]:
            problems.append("%s: guide step %d's line must be of %s" % (where, k,
                                                                        L.KIND_NAMES[s["line_kind"]]))
        if board.bombs and want != "bomb" and s is not guide_steps[-1]:
            problems.append("%s: guide step %d makes a bomb that would wreck the next step's "
                            "cells" % (where, k))
        chain = board.settle()
        if s.get("chain") and chain < s["chain"]:
            problems.append("%s: guide step %d sets off a chain of %d bombs; the guide promises "
                            "the pine cone, which takes %d" % (where, k, chain, s["chain"]))
        if board.random_bomb and s is not guide_steps[-1]:
            problems.append("%s: after guide step %d a random vegetable can reach grade 6 and "
                            "explode" % (where, k))


def _check_booster_cell(board, s, where, problems):
    r, c = s["cell"]
    if not board.inside(r, c) or (r, c) not in board.p or board.obs.get((r, c)) is not None:
        problems.append("%s: the %s goes on (row %d, column %d) while the guide runs; that cell "
                        "must hold a plain vegetable" % (where, s["booster"], r, c))


def check_level13_map(level13, small, step, shape, problems, where):
    """A small board of level 13's guide: a vegetable on every cell level 13 fills, a guided
    swap that makes the step's shape, and no line before the swap."""
    for (r, c), cell in level13.cells.items():
        if cell.holds_vegetable() and cell.obstacle is None:
            sc = small.cells.get((r, c))
            if sc is None or sc.vegetable is None:
                problems.append("%s: no vegetable for level 13's cell (row %d, column %d)"
                                % (where, r, c))
                return
    board = Board(small)
    for q in list(board.p):
        board.p[q].grade = 1    # the small map's vegetables all come in at grade 1
        if board.in_line(*q):
            problems.append("%s: vegetables at (row %d, column %d) already make a line"
                            % (where, q[0], q[1]))
            return
    marks = _markers_by_step(small).get(step, [])
    move = [cell for m, cell in marks if m // 10 == 10]
    pics = [m for m, _ in marks if m // 10 in (16, 17, 18)]
    if len(pics) != 2:
        problems.append("%s: step %d needs a picture point: two 16k, 17k or 18k markers"
                        % (where, step))
    if len(move) != 2:
        problems.append("%s: step %d needs two 10k markers (the swap)" % (where, step))
        return
    a, b = move
    board.p[a], board.p[b] = board.p.get(b), board.p.get(a)
    m = board.classify(*b) or board.classify(*a)
    want = {"T": 3, "five": 4}[shape]
    if m is None or m[0] != want:
        problems.append("%s: the step %d swap must make a %s; it makes %s"
                        % (where, step, shape, "no line" if m is None else EFFECT_NAMES[m[0]]))


# The thief's tip board: level 18's guide shows a small board of its own on which the thief
# takes its turn, over and over (the game's ShowTipMapLayer with code 180). Its script sweeps
# row 1 and takes the vegetables of grade 2 or more there, then the vegetables of row 2 on
# columns 0, 1, 2 and 4 fall into row 1 (they are moved without a test) and new ones drop into
# row 2 from cells (3, 0), (3, 1) and (3, 4); column 3 takes no part. The board's pieces carry
# the tags 100..199 of the game's loader, so it holds at most 99 objects.
TIP_BOARDS = ("GameMapTip180",)
TIP_GRID = 10
TIP_MAX_OBJECTS = 99
TIP_FALLING = (0, 1, 2, 4)
TIP_ENTRIES = ((3, 0), (3, 1), (3, 4))


def check_tip_board(board, problems, where):
    """The thief's tip board: it fits the 10 x 10 grid, holds only vegetables and obstacles
    (at most 99 objects), has the vegetables the script moves and a row 1 whose grade-1
    vegetable stays while those of grade 2 or more go."""
    if board.rows > TIP_GRID or board.cols > TIP_GRID:
        problems.append("%s: %d x %d; a tip board is at most %d x %d"
                        % (where, board.cols, board.rows, TIP_GRID, TIP_GRID))
    objects = sum(len(cell.codes()) for cell in board.cells.values())
    if objects > TIP_MAX_OBJECTS:
        problems.append("%s: %d objects; a tip board holds at most %d"
                        % (where, objects, TIP_MAX_OBJECTS))
    for (r, c), cell in sorted(board.cells.items()):
        if any(L.is_marker_code(code) for code in cell.codes()):
            problems.append("%s: cell (row %d, column %d) has a guide marker; a tip board shows "
                            "vegetables and obstacles only" % (where, r, c))

    def vegetable(r, c):
        cell = board.cells.get((r, c))
        code = cell.vegetable if cell is not None else None
        return code if code is not None and L.is_vegetable_code(code) else None

    for c in TIP_FALLING:
        if vegetable(2, c) is None:
            problems.append("%s: no vegetable on (row 2, column %d); the thief's scene moves it "
                            "into row 1" % (where, c))
        below = vegetable(1, c)
        if below is None or below % 10 < 2:
            problems.append("%s: (row 1, column %d) needs a vegetable of grade 2 or more, for the "
                            "thief to take before the one above falls there" % (where, c))
    stays = vegetable(1, 3)
    if stays is None or stays % 10 != 1:
        problems.append("%s: (row 1, column 3) needs a grade-1 vegetable, the one the thief "
                        "leaves" % where)
    for r, c in TIP_ENTRIES:
        cell = board.cells.get((r, c))
        if cell is not None and cell.codes():
            problems.append("%s: (row %d, column %d) must stay empty: new vegetables enter there"
                            % (where, r, c))
