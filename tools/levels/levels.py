"""Sprout's level data: the design table, the tile-map codes, and reading and writing the
two files the game loads for a level ("level%d.tmx" and an entry of "target.plist").

Shared by generate.py (design table -> maps + catalogue) and check.py (refuses broken
levels). Pure standard library: the checker must run wherever python3 runs.

Board coordinates. The design table draws a board top row first, the way Tiled and a text
editor show it. The game counts rows from the bottom: row 0 is the bottom row. A cell drawn
on text line `rt` (0 = top) of a board with R rows is game row R - 1 - rt.
"""
import os
import plistlib
import re
import xml.etree.ElementTree as ET

TILE = 78            # a board cell is 78 x 78 map pixels, the game's fixed geometry
MAX_SIDE = 20        # the board arrays are 20 x 20
LEVEL_COUNT = 120
MAX_MOVES = 999       # the game refuses a "move" outside 1..999
MIN_DRAWN_KINDS = 3   # and weights that let fewer kinds be drawn
KIND_NAMES = ["tomato", "onion", "carrot", "cabbage", "corn", "mushroom"]

# ----------------------------------------------------------------------------- codes
# Tile-map codes (the "name" of an object of the map's object group "obj"):
#   1..59    a vegetable, 10 x kind + grade (kinds 0..5, grades 1..6)
#   0, < 0   holes: 0 plain hole, -1 hole the refill looks up through, -2/-4 spawn marker
#   60..69   stones (68 -> 67 -> 66 -> gone), 70..79 ice (77 -> 76 -> gone; 70 has no
#            vegetable under it), 80..85 cover that holds its vegetable out of lines,
#            86 chain, 87..99 cover whose vegetable joins lines but is never the centre
#   100      nothing
#   101..189 guide markers: step = last digit (1..9), range = tens digit (see README)
STONES = (66, 67, 68)
ICE = (76, 77)
CHAIN = 86
COVER_HOLD = 81      # the cover the design table's "K" places
COVER_WEB = 90       # the cover the design table's "W" places


def is_vegetable_code(code):
    return 1 <= code <= 59 and code // 10 <= 5 and 1 <= code % 10 <= 6


def is_obstacle_code(code):
    return code <= 0 or 60 <= code <= 99


def is_marker_code(code):
    return 101 <= code <= 189 and code % 10 != 0


def obstacle_keeps_vegetable(code):
    """Obstacles the game fills with a vegetable at the start (ice 71..79, covers, chain)."""
    return code > 70 and code <= 99


def code_problem(code):
    """Why a tile-map code is not valid, or None."""
    if 1 <= code <= 59:
        if code // 10 > 5:
            return "vegetable code %d has kind %d (kinds are 0..5)" % (code, code // 10)
        digit = code % 10
        if digit == 0:
            return "vegetable code %d has grade 0" % code
        if digit >= 7:
            return ("vegetable code %d ends in %d: boosters and the catalyst are placed by the "
                    "game, not by a map" % (code, digit))
        return None
    if is_obstacle_code(code) or code == 100:
        return None
    if 101 <= code <= 189:
        if code % 10 == 0:
            return "guide marker %d has step digit 0 (steps are 1..9)" % code
        return None
    return "code %d is not a tile-map code (vegetables 1..59, obstacles <= 0 and 60..99, " \
           "100, guide markers 101..189)" % code


# Collect codes a level's target can name, and whether the board must hold the obstacle.
COLLECT_KINDS = set(range(0, 6))
COLLECT_GRADE6 = {k * 10 + 6 for k in range(6)} | {60}
COLLECT_STONE = 68
COLLECT_ICE = 76
COLLECT_JEWEL = 100


def collect_problem(code):
    if code in COLLECT_KINDS or code in COLLECT_GRADE6 or code in (COLLECT_STONE, COLLECT_ICE,
                                                                   COLLECT_JEWEL):
        return None
    if 61 <= code <= 99:
        if code in (66, 67):
            return "collect code %d: stones count as 68 whatever their layer" % code
        if code == 77 or 70 <= code <= 79:
            return "collect code %d: broken ice counts as 76" % code
        if code == CHAIN:
            return "collect code 86: broken chains are not counted"
        return "collect code %d: this obstacle is never counted" % code
    return "collect code %d is not a collect code (0..5 kinds, k6 and 60 grade-6, 68 stone, " \
           "76 ice, 100 jewel)" % code


def collect_name(code):
    if code in COLLECT_KINDS:
        return KIND_NAMES[code]
    if code == 60:
        return "any grade-6"
    if code in COLLECT_GRADE6:
        return "grade-6 " + KIND_NAMES[code // 10]
    return {68: "stone", 76: "ice", 100: "jewel"}.get(code, str(code))


SHAPE_NAMES = {1: "three", 2: "four", 3: "T", 4: "five", 5: "L"}


def shape_problem(code):
    if code // 10 not in SHAPE_NAMES or code >= 60:
        return "shape code %d: tens digit must be 1..5 (three, four, T, five, L)" % code
    if code % 10 not in (0, 1, 2, 3, 4, 5, 7):
        return "shape code %d: units digit must be a kind 0..5 or 7 (any kind)" % code
    return None


# ----------------------------------------------------------------------------- level model

class Cell:
    """What the design puts on one cell: at most one obstacle, one vegetable, any markers."""
    __slots__ = ("obstacle", "vegetable", "markers", "extra")

    def __init__(self):
        self.obstacle = None   # tile-map code or None
        self.vegetable = None  # code or None (None: the game draws a random one if it can)
        self.markers = []
        self.extra = []        # further codes given on the cell (kept to report them)

    def codes(self):
        out = []
        if self.obstacle is not None:
            out.append(self.obstacle)
        if self.vegetable is not None:
            out.append(self.vegetable)
        out.extend(self.markers)
        out.extend(self.extra)
        return out

    def is_hole(self):
        return self.obstacle is not None and self.obstacle <= 0

    def holds_vegetable(self):
        """A vegetable is on this cell when the level starts (placed or random)."""
        if self.vegetable is not None:
            return not self.is_hole()
        if self.obstacle is None:
            return True
        return obstacle_keeps_vegetable(self.obstacle)


class Level:
    def __init__(self, number):
        self.number = number
        self.moves = 0
        self.target_type = 1      # 1 collect, 2 shapes
        self.collect = []         # [(code, count)]
        self.shapes = []          # [code]
        self.show = []            # up to six weights
        self.thief = False
        self.star = []            # three thresholds
        self.rows = 0
        self.cols = 0
        self.cells = {}           # (row, col) game coordinates (row 0 at the bottom) -> Cell
        self.source = ""          # where it came from, for messages
        self.note = ""

    def cell(self, row, col):
        return self.cells.get((row, col))

    # The catalogue entry, seven strings as the game reads them.
    def catalogue_entry(self):
        if self.target_type == 1:
            condition = ",".join("%d:%d" % pair for pair in self.collect)
            number = len(self.collect)
        else:
            condition = ":".join(str(s) for s in self.shapes)
            number = len(self.shapes)
        return {
            "type": str(self.target_type),
            "witch": "1" if self.thief else "0",
            "conditionnumber": str(number),
            "condition": condition,
            "move": str(self.moves),
            "show": ":".join(str(w) for w in self.show),
            "star": ":".join(str(s) for s in self.star),
        }


# ----------------------------------------------------------------------------- design table

class DesignError(Exception):
    pass


TOKEN_HELP = """tokens (joined with '+' to put several things on one cell):
  .       a random vegetable            #   hole (0 at a column's top, -1 below board cells)
  ^       spawn marker (-2)             S1 S2 S3  stone of 1..3 layers (66, 67, 68)
  I1 I2   ice of 1..2 layers (76, 77)   C   chain (86)
  K       cover holding its vegetable (81)   W  cover, vegetable joins lines (90)
  vNN     the vegetable with code NN    gNNN  guide marker NNN      =N  any raw code N"""

_TOKEN_FIXED = {"S1": 66, "S2": 67, "S3": 68, "I1": 76, "I2": 77, "C": CHAIN,
                "K": COVER_HOLD, "W": COVER_WEB, "^": -2}


def _parse_token(token, where):
    """-> list of ('hole'|'code', value)."""
    parts = []
    for part in token.split("+"):
        if part == "" or part == ".":
            continue
        if part == "#":
            parts.append(("hole", None))
        elif part in _TOKEN_FIXED:
            parts.append(("code", _TOKEN_FIXED[part]))
        elif re.fullmatch(r"v\d{1,2}", part):
            parts.append(("code", int(part[1:])))
        elif re.fullmatch(r"g\d{3}", part):
            parts.append(("code", int(part[1:])))
        elif re.fullmatch(r"=-?\d+", part):
            parts.append(("code", int(part[1:])))
        else:
            raise DesignError("%s: unknown cell token %r" % (where, part))
    return parts


def _place(cell, code):
    if is_vegetable_code(code) or 1 <= code <= 59:
        if cell.vegetable is None:
            cell.vegetable = code
        else:
            cell.extra.append(code)
    elif is_obstacle_code(code):
        if cell.obstacle is None:
            cell.obstacle = code
        else:
            cell.extra.append(code)
    elif code == 100:
        cell.extra.append(code)
    else:
        cell.markers.append(code)


def _int_list(text, sep, where, key):
    try:
        return [int(x) for x in text.split(sep)] if text != "" else []
    except ValueError:
        raise DesignError("%s: %s=%s is not a list of whole numbers separated by %r"
                          % (where, key, text, sep))


def parse_design(text, source="design.txt"):
    """Parse the design table; -> {number: Level}. Raises DesignError with file:line."""
    levels = {}
    current = None
    grid = []

    def finish():
        if current is None:
            return
        if not grid:
            raise DesignError("%s: level %d has no board" % (current.source, current.number))
        width = len(grid[0][1])
        for lineno, row in grid:
            if len(row) != width:
                raise DesignError("%s:%d: level %d: board row has %d cells, the first row %d"
                                  % (source, lineno, current.number, len(row), width))
        current.rows = len(grid)
        current.cols = width
        holes = []
        for rt, (lineno, row) in enumerate(grid):
            r = current.rows - 1 - rt
            for c, token in enumerate(row):
                cell = Cell()
                for kind, value in _parse_token(token, "%s:%d" % (source, lineno)):
                    if kind == "hole":
                        holes.append((r, c))
                    else:
                        _place(cell, value)
                current.cells[(r, c)] = cell
        # "#": a plain hole (0) at the top of a column, a hole the refill looks up through
        # (-1) when board cells lie above it, so vegetables keep falling past it.
        hole_set = set(holes)
        for r, c in holes:
            cell = current.cells[(r, c)]
            board_above = any((rr, c) not in hole_set and not current.cells[(rr, c)].is_hole()
                              for rr in range(r + 1, current.rows))
            code = -1 if board_above else 0
            if cell.obstacle is None:
                cell.obstacle = code
            else:
                cell.extra.append(code)
        levels[current.number] = current

    for lineno, raw in enumerate(text.splitlines(), 1):
        line = raw.split(";", 1)[0].rstrip()
        if not line.strip():
            continue
        words = line.split()
        if words[0] == "level":
            finish()
            grid = []
            if len(words) < 2 or not words[1].isdigit():
                raise DesignError("%s:%d: 'level' needs a number" % (source, lineno))
            number = int(words[1])
            if number in levels:
                raise DesignError("%s:%d: level %d is defined twice" % (source, lineno, number))
            current = Level(number)
            current.source = "%s:%d" % (source, lineno)
            where = current.source
            seen = set()
            for word in words[2:]:
                if "=" not in word:
                    raise DesignError("%s: expected key=value, got %r" % (where, word))
                key, value = word.split("=", 1)
                seen.add(key)
                if key == "moves":
                    if not re.fullmatch(r"-?\d+", value):
                        raise DesignError("%s: moves=%s is not a number" % (where, value))
                    current.moves = int(value)
                elif key == "collect":
                    current.target_type = 1
                    pairs = []
                    for item in value.split(","):
                        if not re.fullmatch(r"\d+:\d+", item):
                            raise DesignError("%s: collect entry %r is not code:count"
                                              % (where, item))
                        a, b = item.split(":")
                        pairs.append((int(a), int(b)))
                    current.collect = pairs
                elif key == "shapes":
                    current.target_type = 2
                    current.shapes = _int_list(value, ":", where, key)
                elif key == "show":
                    current.show = _int_list(value, ":", where, key)
                elif key == "star":
                    current.star = _int_list(value, ":", where, key)
                elif key == "thief":
                    if value not in ("yes", "no"):
                        raise DesignError("%s: thief=%s (yes or no)" % (where, value))
                    current.thief = value == "yes"
                elif key == "note":
                    current.note = value.replace("_", " ")
                else:
                    raise DesignError("%s: unknown key %r" % (where, key))
            for key in ("moves", "show", "star"):
                if key not in seen:
                    raise DesignError("%s: level %d has no %s=" % (where, number, key))
            if "collect" not in seen and "shapes" not in seen:
                raise DesignError("%s: level %d has neither collect= nor shapes="
                                  % (where, number))
        else:
            if current is None:
                raise DesignError("%s:%d: board row before the first 'level' line"
                                  % (source, lineno))
            grid.append((lineno, words))
    finish()
    return levels


def read_design(path):
    with open(path, encoding="utf-8") as f:
        return parse_design(f.read(), os.path.basename(path))


# ----------------------------------------------------------------------------- tile set

MARKER_TILES = [t * 10 + k for t in range(10, 19) for k in range(1, 10)]
TILE_CODES = (["cell", "cell_alt"] +
              [k * 10 + g for k in range(6) for g in range(1, 7)] +
              [66, 67, 68, 70, 76, 77, COVER_HOLD, CHAIN, COVER_WEB, 0, -1, -2, -4, 100] +
              MARKER_TILES)


def tile_for_code(code):
    """Index into TILE_CODES of the picture that stands for a code in Tiled."""
    if code in TILE_CODES:
        return TILE_CODES.index(code)
    if 60 <= code <= 69:
        return TILE_CODES.index(68)
    if 70 <= code <= 79:
        return TILE_CODES.index(76)
    if 80 <= code <= 85:
        return TILE_CODES.index(COVER_HOLD)
    if 87 <= code <= 99:
        return TILE_CODES.index(COVER_WEB)
    if code < 0:
        return TILE_CODES.index(-1)
    return TILE_CODES.index(100)


# ----------------------------------------------------------------------------- writing

def tmx_text(level, columns, image="tiles.png"):
    """A Tiled map of the level: an embedded tileset, the board's background layer and the
    object group "obj" with one tile object per placed thing."""
    R, C = level.rows, level.cols
    rows_of_tiles = (len(TILE_CODES) + columns - 1) // columns
    out = []
    out.append('<?xml version="1.0" encoding="UTF-8"?>')
    objects = []
    for rt in range(R):
        r = R - 1 - rt
        for c in range(C):
            for code in level.cells[(r, c)].codes():
                objects.append((code, c, rt))
    out.append('<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" '
               'renderorder="right-down" width="%d" height="%d" tilewidth="%d" '
               'tileheight="%d" infinite="0" nextlayerid="3" nextobjectid="%d">'
               % (C, R, TILE, TILE, len(objects) + 1))
    out.append(' <properties>')
    out.append('  <property name="level" type="int" value="%d"/>' % level.number)
    out.append('  <property name="generated" value="tools/levels/generate.py from '
               'assets/levels/design.txt"/>')
    out.append(' </properties>')
    out.append(' <tileset firstgid="1" name="sprout" tilewidth="%d" tileheight="%d" '
               'tilecount="%d" columns="%d">' % (TILE, TILE, len(TILE_CODES), columns))
    out.append('  <image source="%s" width="%d" height="%d"/>'
               % (image, columns * TILE, rows_of_tiles * TILE))
    out.append(' </tileset>')
    out.append(' <layer id="1" name="board" width="%d" height="%d">' % (C, R))
    out.append('  <data encoding="csv">')
    lines = []
    for rt in range(R):
        r = R - 1 - rt
        gids = []
        for c in range(C):
            cell = level.cells[(r, c)]
            if cell.is_hole():
                gids.append(0)
            else:
                gids.append(1 + ((r + c) % 2))   # "cell" / "cell_alt" chequer
        lines.append(",".join(str(g) for g in gids))
    out.append(",\n".join(lines))
    out.append('  </data>')
    out.append(' </layer>')
    out.append(' <objectgroup id="2" name="obj">')
    for i, (code, c, rt) in enumerate(objects, 1):
        # A tile object's y is its bottom edge: the game reads it back into this cell.
        out.append('  <object id="%d" name="%d" gid="%d" x="%d" y="%d" width="%d" height="%d"/>'
                   % (i, code, 1 + tile_for_code(code), TILE * c, TILE * (rt + 1), TILE, TILE))
    out.append(' </objectgroup>')
    out.append('</map>')
    return "\n".join(out) + "\n"


def catalogue_bytes(levels):
    root = {}
    for n in sorted(levels):
        root[str(n)] = levels[n].catalogue_entry()
    return plistlib.dumps(root, fmt=plistlib.FMT_XML, sort_keys=False)


# ----------------------------------------------------------------------------- reading

class MapObject:
    __slots__ = ("name", "x", "y", "width", "height", "gid", "file_y")

    def __init__(self):
        self.name = ""
        self.x = self.y = self.width = self.height = 0.0
        self.file_y = 0.0
        self.gid = 0


class TileMap:
    def __init__(self):
        self.orientation = ""
        self.width = self.height = 0
        self.tile_width = self.tile_height = 0
        self.has_obj_group = False
        self.objects = []


def _num(text, what):
    try:
        return float(text) if text is not None else 0.0
    except ValueError:
        raise ValueError("%s %r is not a number" % (what, text))


def read_tmx(path):
    """Reads the parts of a Tiled map the board loader uses. Objects get "y" as the game
    receives it: map pixel height - y - object height (origin at the bottom left).
    Raises ValueError with a reason for files that are not readable maps."""
    try:
        tree = ET.parse(path)
    except ET.ParseError as e:
        raise ValueError("not a readable XML file (%s)" % e)
    except OSError as e:
        raise ValueError("cannot be read (%s)" % e.strerror)
    root = tree.getroot()
    if root.tag != "map":
        raise ValueError("not a Tiled map (root element <%s>)" % root.tag)
    m = TileMap()
    m.orientation = root.get("orientation", "")
    try:
        m.width = int(root.get("width", "0"))
        m.height = int(root.get("height", "0"))
        m.tile_width = int(root.get("tilewidth", "0"))
        m.tile_height = int(root.get("tileheight", "0"))
    except ValueError:
        raise ValueError("map size or tile size is not a whole number")
    pixel_height = m.height * m.tile_height
    for group in root.iter("objectgroup"):
        if group.get("name") != "obj":
            continue
        m.has_obj_group = True
        for el in group.iter("object"):
            o = MapObject()
            o.name = el.get("name", "")
            o.x = _num(el.get("x"), "object x")
            o.file_y = _num(el.get("y"), "object y")
            o.width = _num(el.get("width"), "object width")
            o.height = _num(el.get("height"), "object height")
            try:
                o.gid = int(el.get("gid", "0")) & 0x0FFFFFFF
            except ValueError:
                raise ValueError("object gid %r is not a number" % el.get("gid"))
            o.y = pixel_height - o.file_y - o.height
            m.objects.append(o)
    return m


def trunc_div(a, b):
    """C integer division (towards zero), as the game divides."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def object_cell(o):
    """(row, column) the game puts an object in: column = trunc(x) / 78,
    row = trunc(y) / 78 + 1, both divisions towards zero."""
    return trunc_div(int(o.y), TILE) + 1, trunc_div(int(o.x), TILE)


def object_drawn_cell(o, map_height):
    """(row, column) where Tiled draws the object (its centre), in game rows."""
    if o.gid:
        cy_top = o.file_y - o.height / 2.0   # tile objects: y is the bottom edge
    else:
        cy_top = o.file_y + o.height / 2.0
    cx = o.x + o.width / 2.0
    rt = int(cy_top // TILE)
    return map_height - 1 - rt, int(cx // TILE)


def object_code(o):
    """The game's truncate(name): a plain decimal number, or None when it is not one."""
    text = o.name.strip()
    if not re.fullmatch(r"[+-]?\d+(\.\d*)?", text):
        return None
    return int(float(text))


def level_from_map(number, tilemap):
    """Rebuild the board a map gives, as the game's loader sees it (first vegetable and first
    obstacle of a cell win). Objects outside the board are skipped (the checker reports them)."""
    level = Level(number)
    level.rows, level.cols = tilemap.height, tilemap.width
    for r in range(level.rows):
        for c in range(level.cols):
            level.cells[(r, c)] = Cell()
    for o in tilemap.objects:
        code = object_code(o)
        if code is None:
            continue
        r, c = object_cell(o)
        if (r, c) not in level.cells:
            continue
        _place(level.cells[(r, c)], code)
    return level


def read_catalogue(path):
    """-> dict of the plist's root dictionary. Raises ValueError when unreadable."""
    try:
        with open(path, "rb") as f:
            data = plistlib.load(f)
    except OSError as e:
        raise ValueError("cannot be read (%s)" % e.strerror)
    except Exception as e:  # plistlib raises several kinds for broken files
        raise ValueError("not a readable property list (%s)" % e)
    if not isinstance(data, dict):
        raise ValueError("the root of the property list is not a dictionary")
    return data


def parse_colon_list(text):
    """The game's ':'-list parse: digits accumulate, ':' closes a number, the end closes the
    last one; a missing number converts to 0."""
    return [_atoi(x) for x in text.split(":")]


def parse_pairs(text):
    """The game's collect-pair parse: 'a:b,c:d'."""
    pairs = []
    for item in text.split(","):
        a, _, b = item.partition(":")
        pairs.append((_atoi(a), _atoi(b)))
    return pairs


def _atoi(text):
    m = re.match(r"\s*([+-]?\d+)", text)
    return int(m.group(1)) if m else 0
