"""What makes a level playable: the limits of the game's data model and the faults that make a
level impossible to load, to fill or to win. Used by check.py (on the shipped files) and by
generate.py (on the design table, before anything is written).

Every check appends "reason" strings to a list; the caller prefixes the file name.
"""
import re

import levels as L

CATALOGUE_KEYS = ("type", "witch", "conditionnumber", "condition", "move", "show", "star")


# ----------------------------------------------------------------------------- catalogue

def _as_text(value):
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, (int, str)):
        return str(value)
    return None


def check_entry(key, entry, problems):
    """One catalogue entry (a dict read from target.plist). Returns a Level carrying the
    catalogue fields when they are usable (else None)."""
    if not isinstance(entry, dict):
        problems.append("level %s: entry is not a dictionary" % key)
        return None
    texts = {}
    for k in CATALOGUE_KEYS:
        if k not in entry:
            problems.append("level %s: key \"%s\" is missing" % (key, k))
            continue
        t = _as_text(entry[k])
        if t is None:
            problems.append("level %s: \"%s\" is not a string" % (key, k))
            continue
        texts[k] = t.strip()
    if len(texts) != len(CATALOGUE_KEYS):
        return None
    ok = True
    level = L.Level(int(key))

    def integer(k):
        if not re.fullmatch(r"-?\d+", texts[k]):
            problems.append("level %s: \"%s\" = %r is not a whole number" % (key, k, texts[k]))
            return None
        return int(texts[k])

    t = integer("type")
    n = integer("conditionnumber")
    moves = integer("move")
    if t is None or n is None or moves is None:
        ok = False
    if texts["witch"].lower() not in ("1", "0", "true", "false", "yes", "no"):
        problems.append("level %s: \"witch\" = %r is not a truth value (1/0, true/false)"
                        % (key, texts["witch"]))
        ok = False
    if moves is not None and moves <= 0:
        problems.append("level %s: \"move\" = %d, a level needs at least one move" % (key, moves))
        ok = False
    if moves is not None and moves > L.MAX_MOVES:
        problems.append("level %s: \"move\" = %d, a level has at most %d moves"
                        % (key, moves, L.MAX_MOVES))
        ok = False
    if n is not None and n < 1:
        problems.append("level %s: \"conditionnumber\" = %d, the target has no entry" % (key, n))
        ok = False
    cond = texts["condition"]
    if t == 1:
        if not re.fullmatch(r"\d+:\d+(,\d+:\d+)*", cond):
            problems.append("level %s: \"condition\" = %r is not a list of code:count pairs "
                            "separated by ','" % (key, cond))
            ok = False
        else:
            pairs = L.parse_pairs(cond)
            if n is not None and len(pairs) != n:
                problems.append("level %s: \"conditionnumber\" = %d but \"condition\" has %d "
                                "entries" % (key, n, len(pairs)))
                ok = False
            level.collect = pairs
    elif t is not None:
        if not re.fullmatch(r"\d+(:\d+)*", cond):
            problems.append("level %s: \"condition\" = %r is not a list of shape codes "
                            "separated by ':'" % (key, cond))
            ok = False
        else:
            shapes = L.parse_colon_list(cond)
            if n is not None and len(shapes) != n:
                problems.append("level %s: \"conditionnumber\" = %d but \"condition\" has %d "
                                "shapes" % (key, n, len(shapes)))
                ok = False
            level.shapes = shapes
    if not re.fullmatch(r"\d+(:\d+){0,5}", texts["show"]):
        problems.append("level %s: \"show\" = %r is not one to six weights separated by ':'"
                        % (key, texts["show"]))
        ok = False
    else:
        level.show = L.parse_colon_list(texts["show"])
    if not re.fullmatch(r"\d+:\d+:\d+", texts["star"]):
        problems.append("level %s: \"star\" = %r is not three thresholds separated by ':'"
                        % (key, texts["star"]))
        ok = False
    else:
        level.star = L.parse_colon_list(texts["star"])
    if not ok:
        return None
    level.target_type = 1 if t == 1 else 2
    level.moves = moves
    level.thief = texts["witch"].lower() in ("1", "true", "yes")
    return level


def check_target(level, problems, where):
    """Target, weights and thresholds of a level, whatever file they came from."""
    p = problems
    if level.moves <= 0:
        p.append("%s: moves = %d, a level needs at least one move" % (where, level.moves))
    if level.moves > L.MAX_MOVES:
        p.append("%s: moves = %d, a level has at most %d moves" % (where, level.moves,
                                                                L.MAX_MOVES))
    if level.target_type == 1:
        if not level.collect:
            p.append("%s: the collect target has no entry" % where)
        seen = []
        for code, count in level.collect:
            why = L.collect_problem(code)
            if why:
                p.append("%s: %s" % (where, why))
            if count < 1:
                p.append("%s: collect %d:%d asks for nothing" % (where, code, count))
            if code in seen:
                # the first entry finishing stops the count before the second one is reached
                p.append("%s: collect code %d appears twice; the second entry stops counting "
                         "once the first is done" % (where, code))
            seen.append(code)
        if 60 in seen:
            i60 = seen.index(60)
            for code in seen[i60 + 1:]:
                if code in L.COLLECT_GRADE6 or code == L.COLLECT_ICE:
                    p.append("%s: collect 60 comes before %d; once 60 is done, %d is never "
                             "counted again (put 60 last)" % (where, code, code))
    else:
        if not level.shapes:
            p.append("%s: the shape target has no shape" % where)
        for code in level.shapes:
            why = L.shape_problem(code)
            if why:
                p.append("%s: %s" % (where, why))
    if not 1 <= len(level.show) <= 6:
        p.append("%s: show has %d weights (one to six)" % (where, len(level.show)))
    for w in level.show:
        if w < 0 or w >= 400:
            p.append("%s: show weight %d: 0..99, plus 100 (after the ice), 200 (after the "
                     "chains) or 300 (after the first kind-bound shape)" % (where, w))
    if sum(w % 100 for w in level.show) <= 0:
        p.append("%s: show weights total 0, no vegetable can be drawn" % where)
    drawn = len(ever_drawn_kinds(level))
    if drawn < L.MIN_DRAWN_KINDS:
        # the game refuses such an entry too: every refill lines up again, for ever
        p.append("%s: show lets %d kind(s) be drawn; the refill needs at least %d or it lines "
                 "up for ever" % (where, drawn, L.MIN_DRAWN_KINDS))
    if len(level.star) != 3:
        p.append("%s: star has %d thresholds (three)" % (where, len(level.star)))
    else:
        a, b, c = level.star
        if not (0 < a < b < c):
            p.append("%s: star thresholds %d:%d:%d must be positive and rising"
                     % (where, a, b, c))


# ----------------------------------------------------------------------------- board

def weights(level):
    w = list(level.show) + [0] * (6 - len(level.show))
    return w[:6]


def active_kinds_at_start(level):
    """Kinds a random vegetable can have when the board is first filled."""
    has_ice = any(c.obstacle is not None and 70 <= c.obstacle <= 79 for c in level.cells.values())
    has_chain = any(c.obstacle == L.CHAIN for c in level.cells.values())
    kinds = []
    for k, p in enumerate(weights(level)):
        if p % 100 == 0:
            continue
        hundreds = p // 100
        if hundreds == 1 and has_ice or hundreds == 2 and has_chain or hundreds == 3:
            continue  # held back at the start (3xx: until a kind-bound shape comes up)
        kinds.append(k)
    return kinds


def ever_drawn_kinds(level):
    kinds = set()
    for k, p in enumerate(weights(level)):
        if p % 100 == 0:
            continue
        if p // 100 == 3 and level.target_type == 1:
            continue  # never released in a collect level
        kinds.add(k)
    return kinds


def check_board(level, problems, where):
    p = problems
    R, C = level.rows, level.cols
    if not (1 <= R <= L.MAX_SIDE and 1 <= C <= L.MAX_SIDE):
        p.append("%s: board is %d x %d; at most %d x %d" % (where, C, R, L.MAX_SIDE, L.MAX_SIDE))
        return
    veg_cells = 0
    stones = ice = 0
    placed_kinds = {}
    for (r, c), cell in sorted(level.cells.items()):
        at = "%s: cell (row %d, column %d)" % (where, r, c)
        for code in cell.codes():
            why = L.code_problem(code)
            if why:
                p.append("%s: %s" % (at, why))
        extra_veg = [x for x in cell.extra if 1 <= x <= 59]
        extra_obs = [x for x in cell.extra if L.is_obstacle_code(x)]
        if extra_veg:
            p.append("%s: a second vegetable %d; the game keeps only the first (%d)"
                     % (at, extra_veg[0], cell.vegetable))
        if extra_obs:
            p.append("%s: a second obstacle %d; the game keeps only the first (%d)"
                     % (at, extra_obs[0], cell.obstacle))
        if cell.vegetable is not None and cell.obstacle is not None and (
                cell.obstacle <= 0 or 60 <= cell.obstacle <= 70):
            p.append("%s: vegetable %d on obstacle %d, which holds no vegetable"
                     % (at, cell.vegetable, cell.obstacle))
        if cell.obstacle is not None:
            if 60 <= cell.obstacle <= 69:
                stones += 1
            elif 70 <= cell.obstacle <= 79:
                ice += 1
        if cell.holds_vegetable():
            veg_cells += 1
        if cell.vegetable is not None and L.is_vegetable_code(cell.vegetable):
            placed_kinds[cell.vegetable // 10] = placed_kinds.get(cell.vegetable // 10, 0) + 1
    if veg_cells == 0:
        p.append("%s: the board holds no vegetable at all" % where)
    if level.target_type == 1:
        for code, count in level.collect:
            if code == L.COLLECT_STONE and count > stones:
                p.append("%s: collect %d stones but the board has %d" % (where, count, stones))
            if code == L.COLLECT_ICE and count > ice:
                p.append("%s: collect %d ice but the board has %d" % (where, count, ice))
    drawn = ever_drawn_kinds(level)
    needed = set()
    if level.target_type == 1:
        needed = {code // 10 if code >= 6 else code for code, _ in level.collect
                  if code in L.COLLECT_KINDS or (code in L.COLLECT_GRADE6 and code != 60)}
    else:
        needed = {s % 10 for s in level.shapes if s % 10 <= 5}
    for k in sorted(needed - drawn):
        p.append("%s: the target needs %s but show gives that kind no weight"
                 % (where, L.KIND_NAMES[k]))
    if level.target_type == 1:
        for k, p_ in enumerate(weights(level)):
            if p_ // 100 == 3 and p_ % 100:
                p.append("%s: show weight %d of %s: 3xx waits for a kind-bound shape, which a "
                         "collect level never has" % (where, p_, L.KIND_NAMES[k]))
    check_fill(level, problems, where)


def check_fill(level, problems, where):
    """The game fills each empty cell bottom row first, left to right, drawing again while the
    new vegetable would complete a line of three. A cell can be blocked by at most two kinds
    along each axis: one by the cells already filled (left, below) and one more by vegetables
    the map places on the far side (right, above). With fewer kinds than that the fill can
    draw for ever."""
    kinds = active_kinds_at_start(level)
    n = len(kinds)
    if n < 3:
        problems.append("%s: only %d kind(s) can be drawn at the start (%s); the board fill "
                        "needs at least three to avoid lines of three"
                        % (where, n, ", ".join(L.KIND_NAMES[k] for k in kinds) or "none"))
        return
    worst = None
    for (r, c), cell in level.cells.items():
        if cell.vegetable is not None or not cell.holds_vegetable():
            continue
        bound = 0
        for dr, dc in ((0, 1), (1, 0)):
            bound += 1
            if _placed(level, r + dr, c + dc):
                bound += 1
        if bound >= n and (worst is None or bound > worst[0]):
            worst = (bound, r, c)
    if worst:
        problems.append("%s: cell (row %d, column %d) next to placed vegetables can be blocked "
                        "by %d kinds but only %d can be drawn; give show more kinds"
                        % (where, worst[1], worst[2], worst[0], n))


def _placed(level, r, c):
    cell = level.cells.get((r, c))
    return cell is not None and cell.vegetable is not None and (
        cell.obstacle is None or cell.obstacle >= 86)


# ----------------------------------------------------------------------------- map file

def check_map_objects(tilemap, problems, where):
    p = problems
    if tilemap.orientation != "orthogonal":
        p.append("%s: orientation is %r, the board needs an orthogonal map"
                 % (where, tilemap.orientation))
    if tilemap.tile_width != L.TILE or tilemap.tile_height != L.TILE:
        p.append("%s: tiles are %d x %d; the board reads objects on a %d x %d grid"
                 % (where, tilemap.tile_width, tilemap.tile_height, L.TILE, L.TILE))
    if not (1 <= tilemap.width <= L.MAX_SIDE and 1 <= tilemap.height <= L.MAX_SIDE):
        p.append("%s: board is %d x %d; at most %d x %d"
                 % (where, tilemap.width, tilemap.height, L.MAX_SIDE, L.MAX_SIDE))
        return False
    for o in tilemap.objects:
        code = L.object_code(o)
        label = "object %r at (%g, %g)" % (o.name, o.x, o.file_y)
        if code is None:
            p.append("%s: %s: name is not a number" % (where, label))
            continue
        r, c = L.object_cell(o)
        if not (0 <= r < tilemap.height and 0 <= c < tilemap.width):
            p.append("%s: %s: lies outside the %d x %d map (read as row %d, column %d)"
                     % (where, label, tilemap.width, tilemap.height, r, c))
            continue
        dr, dc = L.object_drawn_cell(o, tilemap.height)
        if (dr, dc) != (r, c) and not o.gid:
            p.append("%s: %s: not a tile object; the game reads it into row %d, column %d, one "
                     "row above where Tiled draws it (insert it as a tile)" % (where, label, r, c))
        elif (dr, dc) != (r, c):
            p.append("%s: %s: drawn on row %d, column %d but the game reads it into row %d, "
                     "column %d (snap it to the grid)" % (where, label, dr, dc, r, c))
    return True
