"""Board pieces in the in-game look: vegetables (six kinds × six grades), boosters, the
catalyst, obstacles and the plain cell tile. Also `write_tileset` for the level tool.

Kinds are told apart by silhouette as much as by colour, so that a player who cannot tell
red from green still can:
  0 tomato   red     round, star-shaped green crown
  1 onion    purple  teardrop bulb with sprouts and a root tuft
  2 carrot   orange  long cone pointing down, leafy top
  3 cabbage  green   scalloped leafy ball with veins
  4 corn     yellow  tall oval cob with a kernel grid and husks
  5 mushroom brown   wide spotted dome on a pale stem
Grades grow the piece, add pips (one per grade) along the bottom, a silver halo at grade 4,
a gold halo at 5 and a gold halo with rays and a crown at 6.

Import from the level tool:  sys.path.insert(0, "<repo>/tools/assetgen"); import art
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cairo  # noqa: E402

from draw import (rgb, lighter, darker, mix, surface, save_png, rounded_rect, star_path,  # noqa: E402
                  rgrad, vgrad, gloss, text, Rand)

CELL = 78

KIND_NAMES = ["tomato", "onion", "carrot", "cabbage", "corn", "mushroom"]
KIND_COLORS = [rgb("#e8322b"), rgb("#9a4fd6"), rgb("#f98a1c"), rgb("#52b52a"),
               rgb("#f7d21e"), rgb("#b8743e")]
LEAF = rgb("#3f9a2a")
OUTLINE = (0.15, 0.08, 0.05, 0.9)


# ----------------------------------------------------------------------------- vegetables

def _eyes(ctx, y=0.0, spread=0.28, size=0.11, mood=0):
    for sx in (-1, 1):
        ctx.save()
        ctx.translate(sx * spread, y)
        ctx.scale(size * 0.85, size)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(0.1, 0.05, 0.05, 1)
        ctx.fill()
        ctx.arc(sx * spread + size * 0.3, y - size * 0.35, size * 0.35, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
    ctx.set_line_width(0.055)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgba(0.1, 0.05, 0.05, 1)
    if mood == 0:
        ctx.arc(0, y + 0.12, 0.14, 0.2 * math.pi, 0.8 * math.pi)
    else:
        ctx.arc(0, y + 0.08, 0.2, 0.1 * math.pi, 0.9 * math.pi)
    ctx.stroke()


def _body(ctx, color, width=0.06):
    """Fill the current path with a shaded body colour and a dark outline."""
    ctx.set_source(rgrad(-0.3, -0.35, 0.05, 1.3, lighter(color, 0.45), darker(color, 0.25)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*OUTLINE)
    ctx.set_line_width(width)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def _leaf(ctx, x0, y0, x1, y1, bulge, color=LEAF):
    dx, dy = x1 - x0, y1 - y0
    nx, ny = -dy * bulge, dx * bulge
    ctx.move_to(x0, y0)
    ctx.curve_to(x0 + dx * 0.3 + nx, y0 + dy * 0.3 + ny, x0 + dx * 0.7 + nx, y0 + dy * 0.7 + ny, x1, y1)
    ctx.curve_to(x0 + dx * 0.7 - nx, y0 + dy * 0.7 - ny, x0 + dx * 0.3 - nx, y0 + dy * 0.3 - ny, x0, y0)
    ctx.close_path()
    _body(ctx, color, 0.045)


def draw_tomato(ctx, c):
    ctx.save()
    ctx.scale(0.95, 0.84)
    ctx.arc(0, 0.12, 0.95, 0, 2 * math.pi)
    ctx.restore()
    _body(ctx, c)
    gloss(ctx, -0.35, -0.15, 0.28, 0.2)
    # star-shaped crown
    star_path(ctx, 0, -0.62, 0.5, 0.18, 5)
    _body(ctx, LEAF, 0.045)
    ctx.rectangle(-0.05, -0.95, 0.1, 0.28)
    _body(ctx, darker(LEAF, 0.2), 0.04)
    _eyes(ctx, 0.12)


def draw_onion(ctx, c):
    ctx.move_to(0, -0.95)
    ctx.curve_to(0.15, -0.55, 0.95, -0.3, 0.9, 0.25)
    ctx.curve_to(0.85, 0.75, 0.4, 0.92, 0, 0.92)
    ctx.curve_to(-0.4, 0.92, -0.85, 0.75, -0.9, 0.25)
    ctx.curve_to(-0.95, -0.3, -0.15, -0.55, 0, -0.95)
    ctx.close_path()
    _body(ctx, c)
    ctx.set_source_rgba(*lighter(c, 0.5)[:3], 0.7)
    ctx.set_line_width(0.045)
    for sx in (-0.45, 0.45):
        ctx.move_to(0, -0.85)
        ctx.curve_to(sx * 1.2, -0.3, sx * 1.3, 0.5, sx * 0.4, 0.9)
        ctx.stroke()
    gloss(ctx, -0.4, 0.0, 0.22, 0.3)
    # sprouts and roots
    _leaf(ctx, 0, -0.9, -0.25, -1.0, 0.25)
    _leaf(ctx, 0, -0.9, 0.22, -1.0, 0.25)
    ctx.set_source_rgba(*darker(rgb("#e8d9b0"), 0.2))
    ctx.set_line_width(0.05)
    for dx in (-0.12, 0, 0.12):
        ctx.move_to(dx * 0.5, 0.9)
        ctx.line_to(dx * 1.6, 1.0)
        ctx.stroke()
    _eyes(ctx, 0.25)


def draw_carrot(ctx, c):
    # leaves first, behind the root
    for (x1, y1) in ((-0.45, -1.0), (0.0, -1.05), (0.45, -1.0)):
        _leaf(ctx, 0, -0.55, x1, y1, 0.35)
    ctx.move_to(-0.58, -0.62)
    ctx.curve_to(-0.25, -0.78, 0.25, -0.78, 0.58, -0.62)
    ctx.curve_to(0.5, 0.0, 0.18, 0.7, 0.0, 1.0)
    ctx.curve_to(-0.18, 0.7, -0.5, 0.0, -0.58, -0.62)
    ctx.close_path()
    _body(ctx, c)
    ctx.set_source_rgba(*darker(c, 0.35)[:3], 0.8)
    ctx.set_line_width(0.045)
    for y, w in ((-0.05, 0.22), (0.3, 0.15), (0.6, 0.08)):
        ctx.move_to(-w, y)
        ctx.line_to(-w + 0.16, y + 0.02)
        ctx.stroke()
        ctx.move_to(w, y + 0.12)
        ctx.line_to(w - 0.14, y + 0.14)
        ctx.stroke()
    gloss(ctx, -0.25, -0.35, 0.14, 0.22)
    _eyes(ctx, -0.3, 0.2, 0.09)


def draw_cabbage(ctx, c):
    n = 10
    ctx.new_sub_path()
    for i in range(n + 1):
        a = -math.pi / 2 + i * 2 * math.pi / n
        r = 0.92
        x, y = r * math.cos(a), r * math.sin(a) + 0.03
        if i == 0:
            ctx.move_to(x, y)
        else:
            am = a - math.pi / n
            ctx.curve_to(1.12 * math.cos(am - 0.2), 1.12 * math.sin(am - 0.2) + 0.03,
                         1.12 * math.cos(am + 0.2), 1.12 * math.sin(am + 0.2) + 0.03, x, y)
    ctx.close_path()
    _body(ctx, c)
    # inner leaves and veins
    ctx.save()
    ctx.scale(0.62, 0.62)
    ctx.arc(0, 0.05, 0.95, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(*lighter(c, 0.35))
    ctx.fill()
    ctx.set_source_rgba(*lighter(c, 0.7)[:3], 0.9)
    ctx.set_line_width(0.05)
    for a in (-2.2, -1.57, -0.9):
        ctx.move_to(0, 0.75)
        ctx.curve_to(0.3 * math.cos(a), 0.5, 0.7 * math.cos(a), 0.9 * math.sin(a) + 0.3,
                     0.85 * math.cos(a), 0.85 * math.sin(a))
        ctx.stroke()
    gloss(ctx, -0.35, -0.35, 0.25, 0.18)
    _eyes(ctx, 0.1)


def draw_corn(ctx, c):
    for sx in (-1, 1):
        ctx.move_to(0, 0.95)
        ctx.curve_to(sx * 0.75, 0.7, sx * 0.8, 0.0, sx * 0.65, -0.45)
        ctx.curve_to(sx * 0.5, 0.1, sx * 0.25, 0.6, 0, 0.95)
        ctx.close_path()
        _body(ctx, LEAF, 0.045)
    ctx.save()
    ctx.scale(0.5, 0.95)
    ctx.arc(0, -0.02, 1.0, 0, 2 * math.pi)
    ctx.restore()
    _body(ctx, c)
    ctx.save()
    ctx.scale(0.5, 0.95)
    ctx.arc(0, -0.02, 0.98, 0, 2 * math.pi)
    ctx.restore()
    ctx.clip()
    ctx.set_source_rgba(*darker(c, 0.3)[:3], 0.8)
    ctx.set_line_width(0.035)
    for i in range(-4, 5):
        ctx.move_to(-0.6, i * 0.2)
        ctx.line_to(0.6, i * 0.2 + 0.05)
        ctx.stroke()
    for x in (-0.25, 0.0, 0.25):
        ctx.move_to(x, -1.0)
        ctx.line_to(x, 1.0)
        ctx.stroke()
    ctx.reset_clip()
    gloss(ctx, -0.18, -0.45, 0.12, 0.28)
    _eyes(ctx, -0.1, 0.2, 0.09)


def draw_mushroom(ctx, c):
    stem = rgb("#f3e6c8")
    ctx.move_to(-0.32, -0.05)
    ctx.curve_to(-0.38, 0.5, -0.42, 0.85, -0.3, 0.95)
    ctx.line_to(0.3, 0.95)
    ctx.curve_to(0.42, 0.85, 0.38, 0.5, 0.32, -0.05)
    ctx.close_path()
    _body(ctx, stem)
    ctx.move_to(-1.0, 0.05)
    ctx.curve_to(-1.0, -0.75, -0.45, -0.98, 0, -0.98)
    ctx.curve_to(0.45, -0.98, 1.0, -0.75, 1.0, 0.05)
    ctx.curve_to(0.6, 0.2, -0.6, 0.2, -1.0, 0.05)
    ctx.close_path()
    _body(ctx, c)
    for (x, y, r) in ((-0.55, -0.35, 0.14), (0.05, -0.68, 0.13), (0.55, -0.3, 0.15), (0.0, -0.22, 0.1)):
        ctx.arc(x, y, r, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 0.97, 0.9, 0.95)
        ctx.fill()
    gloss(ctx, -0.4, -0.6, 0.25, 0.14)
    _eyes(ctx, 0.45, 0.15, 0.08)


DRAW_KIND = [draw_tomato, draw_onion, draw_carrot, draw_cabbage, draw_corn, draw_mushroom]


def grade_scale(grade):
    return 0.62 + 0.068 * (max(1, min(6, grade)) - 1)


def _halo(ctx, cx, cy, r, grade):
    if grade == 4:
        inner, outer = (0.85, 0.9, 1.0, 0.75), (0.6, 0.7, 0.9, 0.0)
    else:
        inner, outer = (1.0, 0.86, 0.25, 0.9), (1.0, 0.6, 0.0, 0.0)
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(rgrad(cx, cy, r * 0.55, r, inner, outer))
    ctx.fill()
    if grade == 6:
        ctx.save()
        ctx.translate(cx, cy)
        for i in range(12):
            ctx.rotate(math.pi / 6)
            ctx.move_to(0, -r * 0.55)
            ctx.line_to(-r * 0.08, -r * 1.0)
            ctx.line_to(r * 0.08, -r * 1.0)
            ctx.close_path()
        ctx.set_source_rgba(1, 0.85, 0.2, 0.55)
        ctx.fill()
        ctx.restore()
    ctx.set_line_width(2.0 if grade < 6 else 3.0)
    ctx.arc(cx, cy, r * 0.82, 0, 2 * math.pi)
    ctx.set_source_rgba(*((0.9, 0.95, 1, 0.9) if grade == 4 else (1, 0.8, 0.1, 0.95)))
    ctx.stroke()


def _pips(ctx, cx, y, grade, size):
    gap = size * 0.13
    r = size * 0.045
    x0 = cx - gap * (grade - 1) / 2.0
    rounded_rect(ctx, x0 - gap * 0.6, y - r * 1.8, gap * (grade - 1) + gap * 1.2, r * 3.6, r * 1.8)
    ctx.set_source_rgba(0.1, 0.1, 0.2, 0.55)
    ctx.fill()
    for i in range(grade):
        ctx.arc(x0 + i * gap, y, r, 0, 2 * math.pi)
        ctx.set_source_rgba(*((1, 0.85, 0.2, 1) if grade >= 5 else (1, 1, 1, 1)))
        ctx.fill_preserve()
        ctx.set_source_rgba(0.2, 0.1, 0, 0.8)
        ctx.set_line_width(1.0)
        ctx.stroke()


def _crown(ctx, cx, cy, s):
    ctx.move_to(cx - s, cy + s * 0.5)
    ctx.line_to(cx - s, cy - s * 0.3)
    ctx.line_to(cx - s * 0.5, cy + s * 0.1)
    ctx.line_to(cx, cy - s * 0.6)
    ctx.line_to(cx + s * 0.5, cy + s * 0.1)
    ctx.line_to(cx + s, cy - s * 0.3)
    ctx.line_to(cx + s, cy + s * 0.5)
    ctx.close_path()
    ctx.set_source(vgrad(cy - s, cy + s, rgb("#fff3a0"), rgb("#e0a000")))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.5, 0.3, 0, 1)
    ctx.set_line_width(1.2)
    ctx.stroke()


def draw_vegetable(ctx, kind, grade, cx, cy, size, halo=True, pips=True, face=True):
    """Draw one vegetable of `kind` (0..5) and `grade` (1..6) centred at (cx, cy) in a
    size × size cell."""
    kind = max(0, min(5, kind))
    grade = max(1, min(6, grade))
    if halo and grade >= 4:
        _halo(ctx, cx, cy - size * 0.02, size * 0.5, grade)
    r = size * 0.5 * grade_scale(grade) * 0.92
    ctx.save()
    ctx.translate(cx, cy - size * 0.03)
    ctx.scale(r, r)
    DRAW_KIND[kind](ctx, KIND_COLORS[kind])
    ctx.restore()
    if grade == 6:
        _crown(ctx, cx + size * 0.26, cy - size * 0.33, size * 0.12)
    if pips:
        _pips(ctx, cx, cy + size * 0.41, grade, size)


# ----------------------------------------------------------------------------- boosters

def draw_bomb_booster(ctx, kind, cx, cy, size):
    r = size * 0.36
    ctx.arc(cx, cy + size * 0.05, r, 0, 2 * math.pi)
    ctx.set_source(rgrad(cx - r * 0.4, cy - r * 0.3, r * 0.1, r * 1.3, rgb("#5a5a6a"), rgb("#101018")))
    ctx.fill_preserve()
    ctx.set_source_rgba(*KIND_COLORS[kind])
    ctx.set_line_width(size * 0.06)
    ctx.stroke()
    # fuse and spark
    ctx.move_to(cx + r * 0.5, cy - r * 0.65)
    ctx.curve_to(cx + r * 0.8, cy - r * 1.2, cx + r * 1.1, cy - r * 1.0, cx + r * 1.15, cy - r * 1.3)
    ctx.set_source_rgba(0.75, 0.6, 0.4, 1)
    ctx.set_line_width(size * 0.045)
    ctx.stroke()
    star_path(ctx, cx + r * 1.15, cy - r * 1.32, size * 0.11, size * 0.045, 6)
    ctx.set_source_rgba(1, 0.85, 0.1, 1)
    ctx.fill()
    # the kind it belongs to, small on the front
    ctx.save()
    ctx.translate(cx, cy + size * 0.07)
    ctx.scale(size * 0.19, size * 0.19)
    DRAW_KIND[kind](ctx, KIND_COLORS[kind])
    ctx.restore()
    gloss(ctx, cx - r * 0.45, cy - r * 0.25, r * 0.3, r * 0.2, 0.5)


def draw_cross_booster(ctx, kind, cx, cy, size):
    c = KIND_COLORS[kind]
    ctx.arc(cx, cy, size * 0.4, 0, 2 * math.pi)
    ctx.set_source(rgrad(cx, cy, size * 0.05, size * 0.42, lighter(c, 0.4), darker(c, 0.2)))
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.set_line_width(3)
    ctx.stroke()
    # a white plus of four arrows
    ctx.save()
    ctx.translate(cx, cy)
    for i in range(4):
        ctx.save()
        ctx.rotate(i * math.pi / 2)
        a = size * 0.36
        w = size * 0.07
        ctx.move_to(-w, 0)
        ctx.line_to(-w, -a + size * 0.11)
        ctx.line_to(-w * 2.3, -a + size * 0.11)
        ctx.line_to(0, -a)
        ctx.line_to(w * 2.3, -a + size * 0.11)
        ctx.line_to(w, -a + size * 0.11)
        ctx.line_to(w, 0)
        ctx.close_path()
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill_preserve()
        ctx.set_source_rgba(0.2, 0.1, 0.1, 0.8)
        ctx.set_line_width(1.3)
        ctx.stroke()
        ctx.restore()
    ctx.restore()
    # the kind it belongs to, on a dark hub, so the shape tells it too and not the colour alone
    ctx.arc(cx, cy, size * 0.2, 0, 2 * math.pi)
    ctx.set_source_rgba(*darker(c, 0.45))
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.save()
    ctx.translate(cx, cy + size * 0.01)
    ctx.scale(size * 0.15, size * 0.15)
    DRAW_KIND[kind](ctx, KIND_COLORS[kind])
    ctx.restore()


def draw_potion(ctx, cx, cy, size, liquid=None, label=None):
    """The catalyst flask (also the potion booster icon)."""
    s = size
    ctx.move_to(cx - s * 0.1, cy - s * 0.38)
    ctx.line_to(cx - s * 0.1, cy - s * 0.15)
    ctx.curve_to(cx - s * 0.4, cy - s * 0.05, cx - s * 0.4, cy + s * 0.38, cx, cy + s * 0.4)
    ctx.curve_to(cx + s * 0.4, cy + s * 0.38, cx + s * 0.4, cy - s * 0.05, cx + s * 0.1, cy - s * 0.15)
    ctx.line_to(cx + s * 0.1, cy - s * 0.38)
    ctx.close_path()
    ctx.set_source_rgba(0.85, 0.95, 1, 0.55)
    ctx.fill_preserve()
    ctx.save()
    ctx.clip_preserve()
    ctx.new_path()
    ctx.rectangle(cx - s, cy - s * 0.02, 2 * s, s)
    if liquid is None:
        g = cairo.LinearGradient(cx - s * 0.35, 0, cx + s * 0.35, 0)
        for i, col in enumerate(KIND_COLORS):
            g.add_color_stop_rgba(i / 5.0, *col)
        ctx.set_source(g)
    else:
        ctx.set_source_rgba(*liquid)
    ctx.fill()
    for (x, y, r) in ((-0.1, 0.1, 0.05), (0.08, 0.2, 0.035), (0.0, 0.3, 0.04)):
        ctx.arc(cx + x * s, cy + y * s, r * s, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 0.7)
        ctx.fill()
    ctx.restore()
    ctx.set_source_rgba(*OUTLINE)
    ctx.set_line_width(2.2)
    ctx.stroke()
    rounded_rect(ctx, cx - s * 0.13, cy - s * 0.46, s * 0.26, s * 0.1, 2)
    ctx.set_source_rgba(0.6, 0.4, 0.2, 1)
    ctx.fill_preserve()
    ctx.set_source_rgba(*OUTLINE)
    ctx.set_line_width(1.5)
    ctx.stroke()
    gloss(ctx, cx - s * 0.15, cy + s * 0.05, s * 0.06, s * 0.14, 0.7)


def draw_piece(ctx, code, cx, cy, size):
    """A piece code: 10 × kind + grade digit; 7 bomb, 8 cross, 9 (alone) the catalyst."""
    digit = code % 10
    kind = code // 10
    if code == 9:
        draw_potion(ctx, cx, cy, size)
    elif digit == 7:
        draw_bomb_booster(ctx, kind, cx, cy, size)
    elif digit == 8:
        draw_cross_booster(ctx, kind, cx, cy, size)
    elif 1 <= digit <= 6:
        draw_vegetable(ctx, kind, digit, cx, cy, size)
    else:
        # digits 0 (and unknown codes): a grey question piece, so a bad level shows up
        ctx.arc(cx, cy, size * 0.3, 0, 2 * math.pi)
        ctx.set_source_rgba(0.5, 0.5, 0.5, 0.8)
        ctx.fill()
        text(ctx, "?", cx, cy, size * 0.4)


# ----------------------------------------------------------------------------- obstacles

STONE = rgb("#9a9aa4")
ICE = rgb("#9fe3ff")


def _stone_block(ctx, x, y, w, h, base, seed):
    rr = Rand(seed)
    rounded_rect(ctx, x, y, w, h, w * 0.18)
    ctx.set_source(rgrad(x + w * 0.3, y + h * 0.25, w * 0.05, w * 0.9, lighter(base, 0.35), darker(base, 0.35)))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.2, 0.2, 0.25, 1)
    ctx.set_line_width(2.5)
    ctx.stroke()
    for _ in range(7):
        px, py = x + rr.uniform(0.15, 0.85) * w, y + rr.uniform(0.15, 0.85) * h
        ctx.arc(px, py, rr.uniform(1.5, 4.0), 0, 2 * math.pi)
        ctx.set_source_rgba(*darker(base, 0.3)[:3], 0.6)
        ctx.fill()


def _cracks(ctx, cx, cy, size, n, seed, width=2.2):
    rr = Rand(seed)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    for i in range(n):
        a = i * 2 * math.pi / n + rr.uniform(-0.4, 0.4)
        x, y = cx + rr.uniform(-3, 3), cy + rr.uniform(-3, 3)
        ctx.move_to(x, y)
        steps = 3
        for s in range(steps):
            a += rr.uniform(-0.5, 0.5)
            d = size * 0.14
            x, y = x + d * math.cos(a), y + d * math.sin(a)
            ctx.line_to(x, y)
        ctx.set_source_rgba(0.1, 0.1, 0.12, 0.95)
        ctx.set_line_width(width)
        ctx.stroke()


def _layer_dots(ctx, cx, y, n, total, size):
    gap = size * 0.14
    x0 = cx - gap * (total - 1) / 2.0
    for i in range(total):
        ctx.arc(x0 + i * gap, y, size * 0.045, 0, 2 * math.pi)
        ctx.set_source_rgba(*((1, 1, 1, 1) if i < n else (0.2, 0.2, 0.2, 0.6)))
        ctx.fill_preserve()
        ctx.set_source_rgba(0, 0, 0, 0.7)
        ctx.set_line_width(1)
        ctx.stroke()


def draw_stone(ctx, t, size):
    m = size * 0.04
    if 66 <= t <= 68:
        layers = t - 65  # 68: three layers left, 67: two, 66: one
        base = mix(STONE, rgb("#6b6470"), (3 - layers) * 0.25)
        inset = m + (3 - layers) * size * 0.05
        _stone_block(ctx, inset, inset, size - 2 * inset, size - 2 * inset, base, t)
        if layers == 3:
            # a neat, whole boulder with a bevel: the untouched stone
            rounded_rect(ctx, inset + 6, inset + 6, size - 2 * inset - 12, size - 2 * inset - 12, 8)
            ctx.set_source_rgba(1, 1, 1, 0.25)
            ctx.set_line_width(2)
            ctx.stroke()
        else:
            _cracks(ctx, size / 2, size / 2, size, 3 if layers == 2 else 6, t * 7, 2.0 if layers == 2 else 2.8)
            if layers == 1:
                # a chipped-off corner shows it is about to go
                ctx.move_to(size - inset, inset + size * 0.1)
                ctx.line_to(size - inset - size * 0.18, inset)
                ctx.line_to(size - inset, inset)
                ctx.close_path()
                ctx.set_operator(cairo.OPERATOR_CLEAR)
                ctx.fill()
                ctx.set_operator(cairo.OPERATOR_OVER)
        _layer_dots(ctx, size / 2, size - inset - size * 0.1, layers, 3, size)
    else:
        # other stone types: dark rock with iron bands (they only go by a destroying hit)
        base = mix(STONE, rgb("#4a4f60"), 0.4 + (t % 3) * 0.1)
        _stone_block(ctx, m, m, size - 2 * m, size - 2 * m, base, t)
        for y in (size * 0.3, size * 0.7):
            ctx.rectangle(m + 2, y - 3, size - 2 * m - 4, 6)
            ctx.set_source_rgba(0.35, 0.3, 0.3, 1)
            ctx.fill()
            for x in (size * 0.2, size * 0.5, size * 0.8):
                ctx.arc(x, y, 2.3, 0, 2 * math.pi)
                ctx.set_source_rgba(0.85, 0.85, 0.8, 1)
                ctx.fill()


def draw_ice(ctx, t, size):
    m = size * 0.03
    if t == 70:
        # solid ice block with nothing inside
        rounded_rect(ctx, m, m, size - 2 * m, size - 2 * m, 10)
        ctx.set_source(vgrad(0, size, lighter(ICE, 0.5), darker(ICE, 0.15)))
        ctx.fill_preserve()
        ctx.set_source_rgba(0.3, 0.6, 0.85, 1)
        ctx.set_line_width(2.5)
        ctx.stroke()
        _snowflake(ctx, size / 2, size / 2, size * 0.28, (1, 1, 1, 0.9))
        return
    layers = 2 if t == 77 else 1
    alpha = 0.5 if layers == 2 else 0.3
    rounded_rect(ctx, m, m, size - 2 * m, size - 2 * m, 10)
    ctx.set_source(vgrad(0, size, (0.85, 0.96, 1, alpha + 0.1), (0.5, 0.8, 1, alpha)))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.95, 1, 1, 0.95)
    ctx.set_line_width(3 if layers == 2 else 2)
    ctx.stroke()
    if layers == 2:
        rounded_rect(ctx, m + 6, m + 6, size - 2 * m - 12, size - 2 * m - 12, 7)
        ctx.set_source_rgba(0.95, 1, 1, 0.85)
        ctx.set_line_width(2)
        ctx.stroke()
        for (x, y) in ((m + 5, m + 5), (size - m - 5, m + 5), (m + 5, size - m - 5), (size - m - 5, size - m - 5)):
            _snowflake(ctx, x, y, size * 0.09, (1, 1, 1, 0.95))
    else:
        _snowflake(ctx, m + 10, m + 10, size * 0.1, (1, 1, 1, 0.95))
        if t == 76:
            ctx.move_to(size * 0.62, m + 2)
            ctx.line_to(size * 0.55, size * 0.3)
            ctx.line_to(size * 0.68, size * 0.45)
            ctx.set_source_rgba(1, 1, 1, 0.9)
            ctx.set_line_width(1.6)
            ctx.stroke()
    # shine streaks
    ctx.move_to(m + 8, size * 0.55)
    ctx.line_to(size * 0.45, m + 8)
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.set_line_width(3)
    ctx.stroke()


def _snowflake(ctx, cx, cy, r, col):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.set_source_rgba(*col)
    ctx.set_line_width(max(1.2, r * 0.14))
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(6):
        ctx.move_to(0, 0)
        ctx.line_to(0, -r)
        ctx.move_to(0, -r * 0.55)
        ctx.line_to(-r * 0.25, -r * 0.8)
        ctx.move_to(0, -r * 0.55)
        ctx.line_to(r * 0.25, -r * 0.8)
        ctx.rotate(math.pi / 3)
    ctx.stroke()
    ctx.restore()


def draw_cage(ctx, t, size):
    """Covers 80..85: a wooden cage holding the vegetable."""
    wood = mix(rgb("#a0652b"), rgb("#6b3e1c"), (t - 80) / 6.0)
    m = size * 0.04
    rounded_rect(ctx, m, m, size - 2 * m, size - 2 * m, 6)
    ctx.set_source_rgba(*wood)
    ctx.set_line_width(7)
    ctx.stroke()
    for x in (size * 0.3, size * 0.5, size * 0.7):
        ctx.rectangle(x - 2.5, m, 5, size - 2 * m)
        ctx.set_source_rgba(*wood)
        ctx.fill_preserve()
        ctx.set_source_rgba(0.2, 0.1, 0.05, 0.8)
        ctx.set_line_width(1)
        ctx.stroke()
    for (x, y) in ((m + 4, m + 4), (size - m - 4, m + 4), (m + 4, size - m - 4), (size - m - 4, size - m - 4)):
        ctx.arc(x, y, 3, 0, 2 * math.pi)
        ctx.set_source_rgba(0.85, 0.8, 0.6, 1)
        ctx.fill()


def draw_chain(ctx, size):
    """Type 86: two chains crossing over the cell."""
    for (x0, y0, x1, y1) in ((4, 4, size - 4, size - 4), (size - 4, 4, 4, size - 4)):
        n = 6
        for i in range(n):
            t = (i + 0.5) / n
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            ang = math.atan2(y1 - y0, x1 - x0)
            ctx.save()
            ctx.translate(x, y)
            ctx.rotate(ang)
            ctx.scale(1.0, 0.55 if i % 2 == 0 else 0.3)
            ctx.arc(0, 0, size * 0.085, 0, 2 * math.pi)
            ctx.restore()
            ctx.set_source_rgba(0.25, 0.25, 0.3, 1)
            ctx.set_line_width(5)
            ctx.stroke_preserve()
            ctx.set_source_rgba(0.78, 0.8, 0.85, 1)
            ctx.set_line_width(2.8)
            ctx.stroke()
    # padlock in the middle
    c = size / 2
    ctx.arc(c, c - 6, 6, math.pi, 0)
    ctx.set_source_rgba(0.3, 0.3, 0.3, 1)
    ctx.set_line_width(3)
    ctx.stroke()
    rounded_rect(ctx, c - 9, c - 6, 18, 14, 3)
    ctx.set_source(vgrad(c - 6, c + 8, rgb("#ffd54a"), rgb("#c98a00")))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.3, 0.2, 0, 1)
    ctx.set_line_width(1.3)
    ctx.stroke()


def draw_vines(ctx, t, size):
    """Covers 87..99: a net of vines; the vegetable can join a line but not be its centre."""
    col = mix(rgb("#2f8a3a"), rgb("#6aa02a"), (t - 87) / 12.0)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in (-1, 0, 1):
        off = i * size * 0.4
        ctx.move_to(off, 0)
        ctx.curve_to(off + size * 0.3, size * 0.3, off + size * 0.6, size * 0.6, off + size, size)
        ctx.move_to(size - off, 0)
        ctx.curve_to(size - off - size * 0.3, size * 0.3, size - off - size * 0.6, size * 0.6, -off, size)
    ctx.set_source_rgba(0.1, 0.3, 0.1, 0.9)
    ctx.set_line_width(5.5)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*col)
    ctx.set_line_width(3)
    ctx.stroke()
    rr = Rand(t)
    for _ in range(4):
        x, y = rr.uniform(8, size - 8), rr.uniform(8, size - 8)
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(rr.uniform(0, 6.28))
        ctx.scale(size * 0.07, size * 0.07)
        _leaf(ctx, 0, 0, 1.6, 0, 0.3, lighter(col, 0.2))
        ctx.restore()


def draw_obstacle(ctx, t, size=CELL):
    if t <= 0 or t >= 100:
        return  # holes and "no obstacle": nothing is drawn
    if 60 <= t <= 69:
        draw_stone(ctx, t, size)
    elif 70 <= t <= 79:
        draw_ice(ctx, t, size)
    elif 80 <= t <= 85:
        draw_cage(ctx, t, size)
    elif t == 86:
        draw_chain(ctx, size)
    elif 87 <= t <= 99:
        draw_vines(ctx, t, size)
    else:
        # types 1..59 are not obstacles the rules know; show a warning crate
        rounded_rect(ctx, 6, 6, size - 12, size - 12, 6)
        ctx.set_source_rgba(0.9, 0.2, 0.6, 0.6)
        ctx.fill()
        text(ctx, str(t), size / 2, size / 2, size * 0.3)


# ----------------------------------------------------------------------------- cells / tiles

def draw_cell(ctx, x, y, size, alt=False):
    rounded_rect(ctx, x + 1.5, y + 1.5, size - 3, size - 3, 9)
    base = (0.16, 0.22, 0.42, 0.62) if not alt else (0.2, 0.27, 0.5, 0.62)
    ctx.set_source(vgrad(y, y + size, lighter(base, 0.12), base))
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 1, 1, 0.18)
    ctx.set_line_width(1.5)
    ctx.stroke()


def draw_tile(ctx, code, x, y, tile=CELL):
    """One tile of the level tool's tileset for a tile-map code (or 'cell' / 'cell_alt')."""
    if code in ("cell", "cell_alt"):
        draw_cell(ctx, x, y, tile, code == "cell_alt")
        return
    code = int(code)
    ctx.save()
    ctx.translate(x, y)
    s = tile / float(CELL)
    ctx.scale(s, s)
    if 1 <= code <= 59:
        draw_cell(ctx, 0, 0, CELL)
        draw_piece(ctx, code, CELL / 2, CELL / 2, CELL)
    elif code <= 0:
        # hole / pass-through / spawn markers: hatched so a designer sees them in Tiled
        ctx.rectangle(0, 0, CELL, CELL)
        ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.fill()
        ctx.set_source_rgba(1, 1, 1, 0.35)
        ctx.set_line_width(2)
        for i in range(-CELL, CELL, 12):
            ctx.move_to(i, CELL)
            ctx.line_to(i + CELL, 0)
        ctx.stroke()
        text(ctx, str(code), CELL / 2, CELL / 2, 22)
    elif 60 <= code <= 99:
        draw_cell(ctx, 0, 0, CELL)
        if code == 66 or code == 67:
            draw_obstacle(ctx, code)
        else:
            draw_obstacle(ctx, code)
    elif code == 100:
        draw_cell(ctx, 0, 0, CELL)
    else:
        # guide markers 101..189: a labelled hand-drawn badge
        rounded_rect(ctx, 6, 6, CELL - 12, CELL - 12, 12)
        ctx.set_source_rgba(1, 0.8, 0.1, 0.55)
        ctx.fill_preserve()
        ctx.set_source_rgba(0.5, 0.3, 0, 1)
        ctx.set_line_width(2)
        ctx.stroke()
        text(ctx, str(code), CELL / 2, CELL / 2, 24)
    ctx.restore()


def write_tileset(path_png, codes, tile=78):
    """Draw one tile × tile picture per tile-map code, in the order given, row by row in a
    grid; write it to `path_png` and return the column count.

    Codes: 1..59 vegetables / boosters (10 × kind + grade; 7 bomb, 8 cross, 9 catalyst),
    0 and below holes, 60..99 obstacles, 100 an empty cell, 101..189 guide markers, and the
    strings "cell" / "cell_alt" for the plain cell background (two shades for a checker)."""
    codes = list(codes)
    n = max(1, len(codes))
    cols = min(n, 10)
    rows = (n + cols - 1) // cols
    surf, ctx = surface(cols * tile, rows * tile)
    for i, code in enumerate(codes):
        draw_tile(ctx, code, (i % cols) * tile, (i // cols) * tile, tile)
    save_png(surf, path_png)
    return cols


# ----------------------------------------------------------------------------- frames

def piece_surface(code, size=CELL):
    surf, ctx = surface(size, size)
    draw_piece(ctx, code, size / 2, size / 2, size)
    return surf


def obstacle_surface(t, size=CELL):
    surf, ctx = surface(size, size)
    draw_obstacle(ctx, t, size)
    return surf
