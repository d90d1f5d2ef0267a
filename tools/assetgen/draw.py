"""Small cairo helpers shared by every picture of the game.

Everything here is deterministic: no clocks, no unseeded randomness. Text goes through
cairo's FreeType back end with the DejaVu fonts installed by the setup script.
"""
import math
import os

import cairo

FONT = "DejaVu Sans"
FONT_DIR = "/usr/share/fonts/truetype/dejavu"


def rgb(hexstr, a=1.0):
    """'#rrggbb' -> (r, g, b, a) in 0..1."""
    h = hexstr.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


def mix(c1, c2, t):
    return tuple(c1[i] * (1 - t) + c2[i] * t for i in range(4))


def lighter(c, t=0.35):
    return mix(c, (1, 1, 1, c[3]), t)


def darker(c, t=0.35):
    return mix(c, (0, 0, 0, c[3]), t)


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w), int(h))
    return s, cairo.Context(s)


def save_png(surf, path):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    surf.write_to_png(path)


def save_jpg(surf, path, quality=88):
    """cairo writes no JPEG; hand the pixels to Pillow (opaque pictures only)."""
    from PIL import Image
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    w, h = surf.get_width(), surf.get_height()
    surf.flush()
    data = bytes(surf.get_data())
    img = Image.frombuffer("RGBA", (w, h), data, "raw", "BGRA", surf.get_stride(), 1)
    img.convert("RGB").save(path, "JPEG", quality=quality, optimize=True)


def set_color(ctx, c):
    ctx.set_source_rgba(*c)


def rounded_rect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def star_path(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    ctx.new_sub_path()
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()


def vgrad(y0, y1, c0, c1):
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgba(0, *c0)
    g.add_color_stop_rgba(1, *c1)
    return g


def rgrad(cx, cy, r0, r1, c0, c1, fx=None, fy=None):
    g = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, r0, cx, cy, r1)
    g.add_color_stop_rgba(0, *c0)
    g.add_color_stop_rgba(1, *c1)
    return g


def fill_stroke(ctx, fill, stroke=None, width=2.0):
    if isinstance(fill, tuple):
        ctx.set_source_rgba(*fill)
    else:
        ctx.set_source(fill)
    if stroke is None:
        ctx.fill()
        return
    ctx.fill_preserve()
    ctx.set_source_rgba(*stroke)
    ctx.set_line_width(width)
    ctx.stroke()


def gloss(ctx, cx, cy, rx, ry, alpha=0.45):
    """A soft white highlight ellipse: the 'toy' shine of every piece."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    g = rgrad(cx, cy, 0, max(rx, ry), (1, 1, 1, alpha), (1, 1, 1, 0))
    ctx.set_source(g)
    ctx.fill()


def set_font(ctx, size, bold=True, italic=False):
    ctx.select_font_face(FONT, cairo.FONT_SLANT_OBLIQUE if italic else cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    fo = cairo.FontOptions()
    fo.set_antialias(cairo.ANTIALIAS_GRAY)
    fo.set_hint_style(cairo.HINT_STYLE_NONE)
    fo.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(fo)


def fit_font_size(ctx, lines, max_w, max_h, size, bold=True, line_gap=1.15):
    """Largest size <= `size` at which all lines fit into max_w × max_h."""
    while size > 6:
        set_font(ctx, size, bold)
        w = max(ctx.text_extents(l).x_advance for l in lines)
        h = size * line_gap * len(lines)
        if w <= max_w and h <= max_h:
            return size
        size -= 1
    return size


def text(ctx, s, cx, cy, size, fill=(1, 1, 1, 1), outline=(0, 0, 0, 0.8), outline_w=None,
         bold=True, max_w=None, max_h=None, shadow=True, line_gap=1.15, grad=None):
    """Centred (possibly multi-line) text with an outline: every caption of the game."""
    lines = s.split("\n")
    if max_w or max_h:
        size = fit_font_size(ctx, lines, max_w or 1e9, max_h or 1e9, size, bold, line_gap)
    set_font(ctx, size, bold)
    fe = ctx.font_extents()
    total = size * line_gap * len(lines)
    y0 = cy - total / 2.0
    if outline_w is None:
        outline_w = max(2.0, size / 7.0)
    for i, line in enumerate(lines):
        ext = ctx.text_extents(line)
        x = cx - ext.x_advance / 2.0
        base = y0 + i * size * line_gap + (size * line_gap + fe[0] - fe[1]) / 2.0
        ctx.new_path()
        if shadow:
            ctx.move_to(x + size * 0.05, base + size * 0.07)
            ctx.text_path(line)
            ctx.set_source_rgba(0, 0, 0, 0.35)
            if outline:
                ctx.set_line_width(outline_w)
                ctx.set_line_join(cairo.LINE_JOIN_ROUND)
                ctx.stroke_preserve()
            ctx.fill()
        ctx.move_to(x, base)
        ctx.text_path(line)
        if outline:
            ctx.set_source_rgba(*outline)
            ctx.set_line_width(outline_w)
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            ctx.stroke_preserve()
        if grad is not None:
            ctx.set_source(vgrad(base - size * 0.8, base, grad[0], grad[1]))
        else:
            ctx.set_source_rgba(*fill)
        ctx.fill()
    return size


class Rand:
    """A tiny deterministic generator (LCG) so art never depends on Python's hash seed."""

    def __init__(self, seed):
        self.s = (int(seed) * 2654435761 + 12345) & 0xFFFFFFFF

    def next(self):
        self.s = (1103515245 * self.s + 12345) & 0x7FFFFFFF
        return self.s

    def uniform(self, a=0.0, b=1.0):
        return a + (b - a) * (self.next() / float(0x7FFFFFFF))

    def randint(self, a, b):
        return a + self.next() % (b - a + 1)


def seed_of(name):
    h = 2166136261
    for ch in name.encode("utf-8"):
        h = ((h ^ ch) * 16777619) & 0xFFFFFFFF
    return h
