"""Interface art: panels, buttons, captions, icons, backgrounds and the characters' portraits.

Each public `make_*` function takes the look parameters of a manifest entry and returns a
cairo surface; generate.py saves it under the entry's name.
"""
import math

import cairo

import art
from draw import (rgb, lighter, darker, mix, surface, rounded_rect, star_path, rgrad, vgrad,
                  gloss, text, Rand, seed_of)

PALETTE = {
    "green": rgb("#47b83a"), "orange": rgb("#f39a1e"), "blue": rgb("#2f8fe0"),
    "red": rgb("#e0443a"), "purple": rgb("#8e52d0"), "yellow": rgb("#f7c928"),
    "pink": rgb("#ef6fa8"), "teal": rgb("#23b3a4"), "brown": rgb("#9a6233"),
    "grey": rgb("#8a8f99"), "white": rgb("#f4f1e8"), "cream": rgb("#fbe9c4"),
    "dark": rgb("#33384a"), "gold": rgb("#f2b619"), "sky": rgb("#7fcdf5"),
}


def col(c):
    if isinstance(c, str):
        return PALETTE[c] if c in PALETTE else rgb(c)
    return c


# ----------------------------------------------------------------------------- icons

def _coin(ctx, cx, cy, r):
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(rgrad(cx - r * 0.3, cy - r * 0.3, r * 0.1, r * 1.2, rgb("#fff1a0"), rgb("#d48c00")))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.55, 0.33, 0, 1)
    ctx.set_line_width(max(1.2, r * 0.12))
    ctx.stroke()
    ctx.arc(cx, cy, r * 0.7, 0, 2 * math.pi)
    ctx.set_source_rgba(0.75, 0.5, 0, 0.7)
    ctx.set_line_width(max(1, r * 0.07))
    ctx.stroke()
    text(ctx, "$", cx, cy, r * 1.0, fill=rgb("#fff6c0"), outline=(0.6, 0.35, 0, 1), shadow=False)


def _heart_path(ctx, cx, cy, r):
    ctx.move_to(cx, cy + r * 0.9)
    ctx.curve_to(cx - r * 1.4, cy - r * 0.1, cx - r * 0.7, cy - r * 1.2, cx, cy - r * 0.45)
    ctx.curve_to(cx + r * 0.7, cy - r * 1.2, cx + r * 1.4, cy - r * 0.1, cx, cy + r * 0.9)
    ctx.close_path()


def _heart(ctx, cx, cy, r, c=None):
    _heart_path(ctx, cx, cy, r)
    c = c or rgb("#ff3b5c")
    ctx.set_source(rgrad(cx - r * 0.3, cy - r * 0.4, r * 0.1, r * 1.3, lighter(c, 0.4), darker(c, 0.25)))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.45, 0.05, 0.1, 1)
    ctx.set_line_width(max(1.5, r * 0.1))
    ctx.stroke()
    gloss(ctx, cx - r * 0.4, cy - r * 0.35, r * 0.22, r * 0.16, 0.7)


def _star(ctx, cx, cy, r, c=None, outline=(0.55, 0.3, 0, 1)):
    star_path(ctx, cx, cy, r, r * 0.48, 5)
    c = c or rgb("#ffd23a")
    ctx.set_source(rgrad(cx, cy - r * 0.3, r * 0.1, r * 1.2, lighter(c, 0.5), darker(c, 0.15)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*outline)
    ctx.set_line_width(max(1.5, r * 0.1))
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def _lock(ctx, cx, cy, r):
    ctx.arc(cx, cy - r * 0.2, r * 0.45, math.pi, 0)
    ctx.set_source_rgba(0.45, 0.45, 0.5, 1)
    ctx.set_line_width(r * 0.2)
    ctx.stroke()
    rounded_rect(ctx, cx - r * 0.65, cy - r * 0.2, r * 1.3, r * 1.0, r * 0.15)
    ctx.set_source(vgrad(cy - r * 0.2, cy + r * 0.8, rgb("#ffd54a"), rgb("#c48200")))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.4, 0.25, 0, 1)
    ctx.set_line_width(max(1.2, r * 0.08))
    ctx.stroke()
    ctx.arc(cx, cy + r * 0.2, r * 0.13, 0, 2 * math.pi)
    ctx.set_source_rgba(0.3, 0.15, 0, 1)
    ctx.fill()


def _tick(ctx, cx, cy, r, ok=True):
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source_rgba(*(rgb("#3cc23a") if ok else rgb("#e23b3b")))
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.set_line_width(max(1.5, r * 0.14))
    ctx.stroke()
    ctx.set_line_width(r * 0.28)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    if ok:
        ctx.move_to(cx - r * 0.45, cy)
        ctx.line_to(cx - r * 0.1, cy + r * 0.38)
        ctx.line_to(cx + r * 0.5, cy - r * 0.4)
    else:
        ctx.move_to(cx - r * 0.4, cy - r * 0.4)
        ctx.line_to(cx + r * 0.4, cy + r * 0.4)
        ctx.move_to(cx + r * 0.4, cy - r * 0.4)
        ctx.line_to(cx - r * 0.4, cy + r * 0.4)
    ctx.stroke()


def _hammer(ctx, cx, cy, r):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(-0.6)
    rounded_rect(ctx, -r * 0.1, -r * 0.3, r * 0.2, r * 1.25, r * 0.08)
    ctx.set_source(vgrad(0, r, rgb("#c98a4a"), rgb("#7a4a1a")))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.3, 0.15, 0, 1)
    ctx.set_line_width(max(1, r * 0.06))
    ctx.stroke()
    rounded_rect(ctx, -r * 0.6, -r * 0.75, r * 1.2, r * 0.5, r * 0.1)
    ctx.set_source(vgrad(-r * 0.75, -r * 0.25, rgb("#e8e8f0"), rgb("#70737f")))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.15, 0.15, 0.2, 1)
    ctx.stroke()
    ctx.restore()


def _wand(ctx, cx, cy, r):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(0.7)
    rounded_rect(ctx, -r * 0.08, -r * 0.35, r * 0.16, r * 1.25, r * 0.06)
    ctx.set_source(vgrad(-r * 0.3, r, rgb("#6a3fb0"), rgb("#2a1550")))
    ctx.fill()
    ctx.restore()
    s = (cx + r * 0.25 * math.sin(0.7) * 1.2, cy - r * 0.35 * math.cos(0.7) * 1.2)
    _star(ctx, s[0], s[1] - r * 0.1, r * 0.5, rgb("#ffe14a"))
    for (dx, dy, rr) in ((-0.55, -0.45, 0.12), (0.55, -0.1, 0.1), (-0.1, -0.95, 0.09)):
        star_path(ctx, cx + dx * r, cy + dy * r, rr * r, rr * r * 0.4, 4)
        ctx.set_source_rgba(1, 1, 0.7, 1)
        ctx.fill()


def _jar(ctx, cx, cy, r):
    rounded_rect(ctx, cx - r * 0.55, cy - r * 0.45, r * 1.1, r * 1.3, r * 0.3)
    ctx.set_source_rgba(0.75, 0.92, 1, 0.6)
    ctx.fill_preserve()
    ctx.set_source_rgba(0.2, 0.35, 0.5, 1)
    ctx.set_line_width(max(1.5, r * 0.08))
    ctx.stroke()
    rounded_rect(ctx, cx - r * 0.45, cy - r * 0.75, r * 0.9, r * 0.3, r * 0.08)
    ctx.set_source(vgrad(cy - r * 0.75, cy - r * 0.45, rgb("#e06a3a"), rgb("#a03a1a")))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.3, 0.1, 0, 1)
    ctx.stroke()
    for i, k in enumerate((0, 3, 4)):
        ctx.save()
        ctx.translate(cx + (i - 1) * r * 0.3, cy + r * 0.35 - (i % 2) * r * 0.25)
        ctx.scale(r * 0.2, r * 0.2)
        art.DRAW_KIND[k](ctx, art.KIND_COLORS[k])
        ctx.restore()
    gloss(ctx, cx - r * 0.3, cy, r * 0.1, r * 0.35, 0.7)


def _torch(ctx, cx, cy, r):
    ctx.move_to(cx - r * 0.25, cy - r * 0.1)
    ctx.line_to(cx + r * 0.25, cy - r * 0.1)
    ctx.line_to(cx + r * 0.1, cy + r * 0.95)
    ctx.line_to(cx - r * 0.1, cy + r * 0.95)
    ctx.close_path()
    ctx.set_source(vgrad(cy, cy + r, rgb("#b9773a"), rgb("#6a3a10")))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.3, 0.15, 0, 1)
    ctx.set_line_width(max(1, r * 0.06))
    ctx.stroke()
    for (s, c) in ((1.0, rgb("#ff5a1a")), (0.7, rgb("#ffa21a")), (0.4, rgb("#fff06a"))):
        ctx.move_to(cx, cy - r * 0.95 * s - r * 0.1)
        ctx.curve_to(cx + r * 0.6 * s, cy - r * 0.4 * s, cx + r * 0.45 * s, cy, cx, cy - r * 0.05)
        ctx.curve_to(cx - r * 0.45 * s, cy, cx - r * 0.6 * s, cy - r * 0.4 * s, cx, cy - r * 0.95 * s - r * 0.1)
        ctx.set_source_rgba(*c)
        ctx.fill()


def _bomb(ctx, cx, cy, r):
    ctx.arc(cx, cy + r * 0.1, r * 0.7, 0, 2 * math.pi)
    ctx.set_source(rgrad(cx - r * 0.3, cy - r * 0.2, r * 0.1, r, rgb("#6a6a7a"), rgb("#0e0e14")))
    ctx.fill()
    rounded_rect(ctx, cx + r * 0.2, cy - r * 0.7, r * 0.35, r * 0.3, r * 0.05)
    ctx.set_source_rgba(0.4, 0.4, 0.45, 1)
    ctx.fill()
    ctx.move_to(cx + r * 0.4, cy - r * 0.7)
    ctx.curve_to(cx + r * 0.5, cy - r * 1.0, cx + r * 0.8, cy - r * 0.9, cx + r * 0.85, cy - r * 1.05)
    ctx.set_source_rgba(0.8, 0.65, 0.4, 1)
    ctx.set_line_width(max(1.2, r * 0.1))
    ctx.stroke()
    star_path(ctx, cx + r * 0.85, cy - r * 1.05, r * 0.28, r * 0.1, 6)
    ctx.set_source_rgba(1, 0.85, 0.1, 1)
    ctx.fill()
    gloss(ctx, cx - r * 0.3, cy - r * 0.15, r * 0.2, r * 0.14, 0.6)


def _cross(ctx, cx, cy, r):
    ctx.save()
    ctx.translate(cx, cy)
    for i in range(4):
        ctx.save()
        ctx.rotate(i * math.pi / 2)
        ctx.move_to(-r * 0.2, 0)
        ctx.line_to(-r * 0.2, -r * 0.65)
        ctx.line_to(-r * 0.42, -r * 0.65)
        ctx.line_to(0, -r)
        ctx.line_to(r * 0.42, -r * 0.65)
        ctx.line_to(r * 0.2, -r * 0.65)
        ctx.line_to(r * 0.2, 0)
        ctx.close_path()
        ctx.set_source(vgrad(-r, 0, rgb("#8ef0ff"), rgb("#1d7fe0")))
        ctx.fill_preserve()
        ctx.set_source_rgba(0.05, 0.2, 0.45, 1)
        ctx.set_line_width(max(1.2, r * 0.07))
        ctx.stroke()
        ctx.restore()
    ctx.restore()
    ctx.arc(cx, cy, r * 0.3, 0, 2 * math.pi)
    ctx.set_source(rgrad(cx, cy, 0, r * 0.3, (1, 1, 1, 1), rgb("#4ac0ff")))
    ctx.fill()


def _life_potion(ctx, cx, cy, r):
    art.draw_potion(ctx, cx, cy + r * 0.05, r * 2.0, liquid=rgb("#ff3b6a"))
    _heart(ctx, cx, cy + r * 0.35, r * 0.28, rgb("#ffffff"))


def _music(ctx, cx, cy, r, on=True):
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.arc(cx - r * 0.35, cy + r * 0.45, r * 0.25, 0, 2 * math.pi)
    ctx.fill()
    ctx.arc(cx + r * 0.4, cy + r * 0.3, r * 0.25, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_line_width(r * 0.12)
    ctx.move_to(cx - r * 0.12, cy + r * 0.45)
    ctx.line_to(cx - r * 0.12, cy - r * 0.55)
    ctx.line_to(cx + r * 0.63, cy - r * 0.7)
    ctx.line_to(cx + r * 0.63, cy + r * 0.3)
    ctx.stroke()
    if not on:
        _slash(ctx, cx, cy, r)


def _speaker(ctx, cx, cy, r, on=True):
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.move_to(cx - r * 0.7, cy - r * 0.25)
    ctx.line_to(cx - r * 0.35, cy - r * 0.25)
    ctx.line_to(cx + r * 0.05, cy - r * 0.65)
    ctx.line_to(cx + r * 0.05, cy + r * 0.65)
    ctx.line_to(cx - r * 0.35, cy + r * 0.25)
    ctx.line_to(cx - r * 0.7, cy + r * 0.25)
    ctx.close_path()
    ctx.fill()
    if on:
        ctx.set_line_width(r * 0.1)
        for k in (0.35, 0.6):
            ctx.arc(cx + r * 0.05, cy, r * k + r * 0.1, -0.8, 0.8)
            ctx.stroke()
    else:
        _slash(ctx, cx, cy, r)


def _slash(ctx, cx, cy, r):
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(cx - r * 0.75, cy - r * 0.75)
    ctx.line_to(cx + r * 0.75, cy + r * 0.75)
    ctx.set_source_rgba(0.85, 0.1, 0.1, 1)
    ctx.set_line_width(r * 0.2)
    ctx.stroke()


def _gear(ctx, cx, cy, r):
    ctx.save()
    ctx.translate(cx, cy)
    for i in range(8):
        ctx.rotate(math.pi / 4)
        ctx.rectangle(-r * 0.17, -r * 0.95, r * 0.34, r * 0.4)
    ctx.restore()
    ctx.arc(cx, cy, r * 0.65, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()
    ctx.arc(cx, cy, r * 0.28, 0, 2 * math.pi)
    ctx.set_source_rgba(0.2, 0.35, 0.6, 1)
    ctx.fill()


def _door(ctx, cx, cy, r):
    rounded_rect(ctx, cx - r * 0.5, cy - r * 0.75, r * 0.9, r * 1.5, r * 0.1)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.set_line_width(r * 0.13)
    ctx.stroke()
    ctx.move_to(cx - r * 0.1, cy)
    ctx.line_to(cx + r * 0.85, cy)
    ctx.stroke()
    ctx.move_to(cx + r * 0.6, cy - r * 0.25)
    ctx.line_to(cx + r * 0.88, cy)
    ctx.line_to(cx + r * 0.6, cy + r * 0.25)
    ctx.stroke()


def _bag(ctx, cx, cy, r, c=None):
    c = c or rgb("#e0602a")
    ctx.arc(cx, cy - r * 0.35, r * 0.32, math.pi, 0)
    ctx.set_source_rgba(0.35, 0.15, 0.05, 1)
    ctx.set_line_width(r * 0.12)
    ctx.stroke()
    rounded_rect(ctx, cx - r * 0.7, cy - r * 0.4, r * 1.4, r * 1.2, r * 0.25)
    ctx.set_source(vgrad(cy - r * 0.4, cy + r * 0.8, lighter(c, 0.3), darker(c, 0.2)))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.35, 0.12, 0.02, 1)
    ctx.set_line_width(max(1.5, r * 0.08))
    ctx.stroke()


def _backpack(ctx, cx, cy, r):
    rounded_rect(ctx, cx - r * 0.65, cy - r * 0.75, r * 1.3, r * 1.55, r * 0.4)
    ctx.set_source(vgrad(cy - r, cy + r, rgb("#58b84a"), rgb("#2f7a2a")))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.1, 0.25, 0.05, 1)
    ctx.set_line_width(max(1.5, r * 0.08))
    ctx.stroke()
    rounded_rect(ctx, cx - r * 0.45, cy + r * 0.05, r * 0.9, r * 0.55, r * 0.15)
    ctx.set_source_rgba(0.85, 0.7, 0.3, 1)
    ctx.fill_preserve()
    ctx.set_source_rgba(0.1, 0.25, 0.05, 1)
    ctx.stroke()
    ctx.arc(cx, cy - r * 0.75, r * 0.25, math.pi, 0)
    ctx.set_line_width(r * 0.1)
    ctx.stroke()


def _gift(ctx, cx, cy, r):
    rounded_rect(ctx, cx - r * 0.7, cy - r * 0.25, r * 1.4, r * 1.0, r * 0.1)
    ctx.set_source(vgrad(cy - r * 0.25, cy + r * 0.75, rgb("#ff6a8a"), rgb("#c0203f")))
    ctx.fill()
    rounded_rect(ctx, cx - r * 0.8, cy - r * 0.5, r * 1.6, r * 0.35, r * 0.08)
    ctx.set_source_rgba(*rgb("#ff5478"))
    ctx.fill()
    ctx.rectangle(cx - r * 0.13, cy - r * 0.5, r * 0.26, r * 1.25)
    ctx.set_source_rgba(*rgb("#ffd23a"))
    ctx.fill()
    for sx in (-1, 1):
        ctx.save()
        ctx.translate(cx + sx * r * 0.25, cy - r * 0.62)
        ctx.scale(r * 0.3, r * 0.18)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(*rgb("#ffd23a"))
        ctx.set_line_width(r * 0.1)
        ctx.stroke()


def _video(ctx, cx, cy, r):
    rounded_rect(ctx, cx - r * 0.75, cy - r * 0.45, r * 1.1, r * 0.9, r * 0.15)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()
    ctx.move_to(cx + r * 0.4, cy - r * 0.1)
    ctx.line_to(cx + r * 0.85, cy - r * 0.4)
    ctx.line_to(cx + r * 0.85, cy + r * 0.4)
    ctx.line_to(cx + r * 0.4, cy + r * 0.1)
    ctx.close_path()
    ctx.fill()
    ctx.move_to(cx - r * 0.35, cy - r * 0.25)
    ctx.line_to(cx + r * 0.05, cy)
    ctx.line_to(cx - r * 0.35, cy + r * 0.25)
    ctx.close_path()
    ctx.set_source_rgba(0.9, 0.2, 0.2, 1)
    ctx.fill()


def _clock(ctx, cx, cy, r, label="2h"):
    ctx.arc(cx, cy, r * 0.85, 0, 2 * math.pi)
    ctx.set_source(rgrad(cx, cy, 0, r, (1, 1, 1, 1), rgb("#cfe8ff")))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.15, 0.3, 0.6, 1)
    ctx.set_line_width(r * 0.12)
    ctx.stroke()
    text(ctx, label, cx, cy + r * 0.05, r * 0.7, fill=rgb("#ff3b5c"), outline=(1, 1, 1, 1))


def _arrow(ctx, cx, cy, r, c=None):
    """An arrow pointing down (guides turn it)."""
    c = c or rgb("#ffd23a")
    ctx.move_to(cx - r * 0.3, cy - r)
    ctx.line_to(cx + r * 0.3, cy - r)
    ctx.line_to(cx + r * 0.3, cy)
    ctx.line_to(cx + r * 0.7, cy)
    ctx.line_to(cx, cy + r)
    ctx.line_to(cx - r * 0.7, cy)
    ctx.line_to(cx - r * 0.3, cy)
    ctx.close_path()
    ctx.set_source(vgrad(cy - r, cy + r, lighter(c, 0.4), darker(c, 0.2)))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.45, 0.2, 0, 1)
    ctx.set_line_width(max(2, r * 0.08))
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def _paw(ctx, cx, cy, r, c=None):
    c = c or rgb("#5a3a2a")
    ctx.save()
    ctx.translate(cx, cy + r * 0.25)
    ctx.scale(r * 0.55, r * 0.45)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(*c)
    ctx.fill()
    for (dx, dy) in ((-0.55, -0.35), (-0.2, -0.65), (0.2, -0.65), (0.55, -0.35)):
        ctx.arc(cx + dx * r, cy + dy * r, r * 0.2, 0, 2 * math.pi)
        ctx.fill()
    ctx.save()
    ctx.translate(cx, cy + r * 0.3)
    ctx.scale(r * 0.3, r * 0.22)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(*rgb("#f5a0b0"))
    ctx.fill()


def _gem(ctx, cx, cy, r, c=None):
    c = c or rgb("#3ad0ff")
    pts = [(0, -1), (0.8, -0.35), (0.55, 0.75), (-0.55, 0.75), (-0.8, -0.35)]
    ctx.move_to(cx + pts[0][0] * r, cy + pts[0][1] * r)
    for p in pts[1:]:
        ctx.line_to(cx + p[0] * r, cy + p[1] * r)
    ctx.close_path()
    ctx.set_source(rgrad(cx - r * 0.2, cy - r * 0.3, r * 0.05, r * 1.1, lighter(c, 0.6), darker(c, 0.3)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*darker(c, 0.6))
    ctx.set_line_width(max(1.5, r * 0.07))
    ctx.stroke()
    ctx.move_to(cx - r * 0.8, cy - r * 0.35)
    ctx.line_to(cx + r * 0.8, cy - r * 0.35)
    ctx.move_to(cx, cy - r)
    ctx.line_to(cx - r * 0.3, cy - r * 0.35)
    ctx.line_to(cx, cy + r * 0.75)
    ctx.line_to(cx + r * 0.3, cy - r * 0.35)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.45)
    ctx.set_line_width(max(1, r * 0.04))
    ctx.stroke()


def _pinecone(ctx, cx, cy, r):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(r * 0.6, r * 0.9)
    ctx.arc(0, 0.05, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(rgrad(cx, cy, 0, r, rgb("#c07a3a"), rgb("#6a3a12")))
    ctx.fill()
    ctx.set_source_rgba(0.35, 0.18, 0.05, 1)
    ctx.set_line_width(max(1, r * 0.05))
    for i in range(-3, 4):
        ctx.move_to(cx - r * 0.6, cy + i * r * 0.25)
        ctx.line_to(cx, cy + i * r * 0.25 + r * 0.18)
        ctx.line_to(cx + r * 0.6, cy + i * r * 0.25)
        ctx.stroke()


def _question(ctx, cx, cy, r):
    text(ctx, "?", cx, cy, r * 1.6, fill=(1, 1, 1, 1), outline=(0.1, 0.2, 0.5, 1))


def _share(ctx, cx, cy, r):
    for (x, y) in ((-0.5, 0), (0.5, -0.5), (0.5, 0.5)):
        ctx.arc(cx + x * r, cy + y * r, r * 0.22, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
    ctx.set_line_width(r * 0.1)
    ctx.move_to(cx + 0.5 * r, cy - 0.5 * r)
    ctx.line_to(cx - 0.5 * r, cy)
    ctx.line_to(cx + 0.5 * r, cy + 0.5 * r)
    ctx.stroke()


def _plus(ctx, cx, cy, r, c=(1, 1, 1, 1), minus=False):
    ctx.set_source_rgba(*c)
    ctx.rectangle(cx - r * 0.65, cy - r * 0.18, r * 1.3, r * 0.36)
    ctx.fill()
    if not minus:
        ctx.rectangle(cx - r * 0.18, cy - r * 0.65, r * 0.36, r * 1.3)
        ctx.fill()


def _x(ctx, cx, cy, r, c=(1, 1, 1, 1)):
    ctx.set_source_rgba(*c)
    ctx.set_line_width(r * 0.32)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(cx - r * 0.5, cy - r * 0.5)
    ctx.line_to(cx + r * 0.5, cy + r * 0.5)
    ctx.move_to(cx + r * 0.5, cy - r * 0.5)
    ctx.line_to(cx - r * 0.5, cy + r * 0.5)
    ctx.stroke()


def _arrow_up(ctx, cx, cy, r):
    """The same arrow pointing up: the guides' "help_arrow.png", which they turn by 180° to
    point down at a cell below it and by -90° / 90° to point left / right."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.pi)
    _arrow(ctx, 0, 0, r)
    ctx.restore()


def _back_arrow(ctx, cx, cy, r):
    ctx.move_to(cx + r * 0.6, cy - r * 0.25)
    ctx.line_to(cx - r * 0.1, cy - r * 0.25)
    ctx.line_to(cx - r * 0.1, cy - r * 0.6)
    ctx.line_to(cx - r * 0.7, cy)
    ctx.line_to(cx - r * 0.1, cy + r * 0.6)
    ctx.line_to(cx - r * 0.1, cy + r * 0.25)
    ctx.line_to(cx + r * 0.6, cy + r * 0.25)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()


def _play(ctx, cx, cy, r):
    ctx.move_to(cx - r * 0.4, cy - r * 0.6)
    ctx.line_to(cx + r * 0.6, cy)
    ctx.line_to(cx - r * 0.4, cy + r * 0.6)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()


def _coins(ctx, cx, cy, r, n=3):
    pos = [(0, 0.25), (-0.4, 0.35), (0.4, 0.35), (-0.2, -0.1), (0.2, -0.1), (0, -0.45), (-0.55, -0.05), (0.55, -0.05)]
    pos = pos[:max(1, min(n, len(pos)))]
    for (dx, dy) in sorted(pos, key=lambda p: p[1]):
        _coin(ctx, cx + dx * r, cy + dy * r, r * 0.42)


def _calendar(ctx, cx, cy, r):
    rounded_rect(ctx, cx - r * 0.75, cy - r * 0.65, r * 1.5, r * 1.4, r * 0.15)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill_preserve()
    ctx.set_source_rgba(0.3, 0.2, 0.1, 1)
    ctx.set_line_width(max(1.5, r * 0.07))
    ctx.stroke()
    rounded_rect(ctx, cx - r * 0.75, cy - r * 0.65, r * 1.5, r * 0.4, r * 0.15)
    ctx.set_source_rgba(*rgb("#e84a3a"))
    ctx.fill()
    text(ctx, "7", cx, cy + r * 0.2, r * 0.8, fill=rgb("#e84a3a"), outline=None, shadow=False)


def _ring(ctx, cx, cy, r):
    ctx.arc(cx, cy, r * 0.85, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 0.85, 0.2, 1)
    ctx.set_line_width(r * 0.2)
    ctx.stroke()
    for i in range(6):
        a = i * math.pi / 3
        art.draw_vegetable(ctx, i, 1, cx + r * 0.85 * math.cos(a), cy + r * 0.85 * math.sin(a), r * 0.55,
                           halo=False, pips=False)
    text(ctx, "6", cx, cy, r * 0.8, fill=rgb("#ffd23a"), outline=(0.4, 0.2, 0, 1))


def _rainbow_veg(ctx, cx, cy, r):
    """'Any kind of vegetable' icon: six small vegetables around a rainbow ring."""
    ctx.arc(cx, cy, r * 0.95, 0, 2 * math.pi)
    g = cairo.RadialGradient(cx, cy, r * 0.2, cx, cy, r)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.9)
    g.add_color_stop_rgba(1, 1, 0.9, 0.6, 0.0)
    ctx.set_source(g)
    ctx.fill()
    for i in range(6):
        a = -math.pi / 2 + i * math.pi / 3
        art.draw_vegetable(ctx, i, 1, cx + r * 0.55 * math.cos(a), cy + r * 0.55 * math.sin(a), r * 0.7,
                           halo=False, pips=False)
    text(ctx, "?", cx, cy, r * 0.6, fill=(1, 1, 1, 1), outline=(0.3, 0.1, 0.4, 1))


ICONS = {
    "coin": lambda c, x, y, r, p: _coin(c, x, y, r * 0.9),
    "coins": lambda c, x, y, r, p: _coins(c, x, y, r, p.get("n", 3)),
    "heart": lambda c, x, y, r, p: _heart(c, x, y, r * 0.85),
    "star": lambda c, x, y, r, p: _star(c, x, y, r * 0.95, col(p["color"]) if "color" in p else None),
    "star_gray": lambda c, x, y, r, p: _star(c, x, y, r * 0.95, rgb("#8d8f9a"), (0.25, 0.25, 0.3, 1)),
    "lock": lambda c, x, y, r, p: _lock(c, x, y, r),
    "tick": lambda c, x, y, r, p: _tick(c, x, y, r * 0.85, True),
    "wrong": lambda c, x, y, r, p: _tick(c, x, y, r * 0.85, False),
    "hammer": lambda c, x, y, r, p: _hammer(c, x, y, r),
    "wand": lambda c, x, y, r, p: _wand(c, x, y, r),
    "jar": lambda c, x, y, r, p: _jar(c, x, y, r),
    "torch": lambda c, x, y, r, p: _torch(c, x, y, r),
    "potion": lambda c, x, y, r, p: art.draw_potion(c, x, y, r * 1.9),
    "bomb": lambda c, x, y, r, p: _bomb(c, x, y, r),
    "cross": lambda c, x, y, r, p: _cross(c, x, y, r),
    "life_potion": lambda c, x, y, r, p: _life_potion(c, x, y, r),
    "music": lambda c, x, y, r, p: _music(c, x, y, r, True),
    "music_off": lambda c, x, y, r, p: _music(c, x, y, r, False),
    "sound": lambda c, x, y, r, p: _speaker(c, x, y, r, True),
    "sound_off": lambda c, x, y, r, p: _speaker(c, x, y, r, False),
    "gear": lambda c, x, y, r, p: _gear(c, x, y, r),
    "help": lambda c, x, y, r, p: _question(c, x, y, r),
    "exit": lambda c, x, y, r, p: _door(c, x, y, r),
    "shop": lambda c, x, y, r, p: _bag(c, x, y, r),
    "backpack": lambda c, x, y, r, p: _backpack(c, x, y, r),
    "gift": lambda c, x, y, r, p: _gift(c, x, y, r),
    "video": lambda c, x, y, r, p: _video(c, x, y, r),
    "clock": lambda c, x, y, r, p: _clock(c, x, y, r, p.get("label", "2h")),
    "arrow": lambda c, x, y, r, p: _arrow(c, x, y, r),
    "arrow_up": lambda c, x, y, r, p: _arrow_up(c, x, y, r),
    "paw": lambda c, x, y, r, p: _paw(c, x, y, r),
    "gem": lambda c, x, y, r, p: _gem(c, x, y, r, col(p["color"]) if "color" in p else None),
    "pinecone": lambda c, x, y, r, p: _pinecone(c, x, y, r),
    "share": lambda c, x, y, r, p: _share(c, x, y, r),
    "plus": lambda c, x, y, r, p: _plus(c, x, y, r),
    "minus": lambda c, x, y, r, p: _plus(c, x, y, r, minus=True),
    "x": lambda c, x, y, r, p: _x(c, x, y, r),
    "back": lambda c, x, y, r, p: _back_arrow(c, x, y, r),
    "play": lambda c, x, y, r, p: _play(c, x, y, r),
    "calendar": lambda c, x, y, r, p: _calendar(c, x, y, r),
    "ring6": lambda c, x, y, r, p: _ring(c, x, y, r),
    "anyveg": lambda c, x, y, r, p: _rainbow_veg(c, x, y, r),
    "veg": lambda c, x, y, r, p: art.draw_vegetable(c, p.get("kind", 0), p.get("grade", 1), x, y, r * 2,
                                                    pips=False),
    "piece": lambda c, x, y, r, p: art.draw_piece(c, p["code"], x, y, r * 2),
}


def draw_icon(ctx, name, cx, cy, r, **p):
    ICONS[name](ctx, cx, cy, r, p)


# ----------------------------------------------------------------------------- shapes

def _panel_shape(ctx, w, h, c, radius=None, border=None, inner=True, pad=4):
    c = col(c)
    radius = radius if radius is not None else min(w, h) * 0.12
    rounded_rect(ctx, pad, pad + 3, w - 2 * pad, h - 2 * pad - 3, radius)
    ctx.set_source_rgba(0, 0, 0, 0.3)
    ctx.fill()
    rounded_rect(ctx, pad, pad, w - 2 * pad, h - 2 * pad - 3, radius)
    ctx.set_source(vgrad(pad, h - pad, lighter(c, 0.25), darker(c, 0.1)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*(col(border) if border else darker(c, 0.55)))
    ctx.set_line_width(max(3.0, min(w, h) * 0.025))
    ctx.stroke()
    if inner and w > 80 and h > 80:
        m = max(10.0, min(w, h) * 0.05)
        rounded_rect(ctx, m, m, w - 2 * m, h - 2 * m - 3, max(4, radius - m / 2))
        ctx.set_source_rgba(1, 1, 1, 0.18)
        ctx.fill_preserve()
        ctx.set_source_rgba(1, 1, 1, 0.45)
        ctx.set_line_width(2)
        ctx.stroke()


def make_panel(w, h, color="cream", border=None, title=None, title_color=None, radius=None,
               inner=True, ribbon=None, icon=None, alpha=1.0, text_lines=None, text_size=28):
    surf, ctx = surface(w, h)
    ctx.push_group()
    _panel_shape(ctx, w, h, color, radius, border, inner)
    if ribbon:
        rw, rh = w * 0.7, min(70, h * 0.18)
        rounded_rect(ctx, (w - rw) / 2, 6, rw, rh, rh / 2)
        ctx.set_source(vgrad(6, 6 + rh, lighter(col(ribbon), 0.3), darker(col(ribbon), 0.15)))
        ctx.fill_preserve()
        ctx.set_source_rgba(*darker(col(ribbon), 0.5))
        ctx.set_line_width(3)
        ctx.stroke()
    if title:
        ty = 6 + min(70, h * 0.18) / 2 if ribbon else min(h * 0.14, 50)
        text(ctx, title, w / 2, ty, min(40, h * 0.12), fill=col(title_color or "white"),
             outline=(0.3, 0.15, 0.05, 1), max_w=w * 0.8)
    if icon:
        r = min(w, h) * 0.3
        draw_icon(ctx, icon, w / 2, h / 2, r)
    if text_lines:
        text(ctx, text_lines, w / 2, h / 2, text_size, fill=(1, 1, 1, 1), outline=(0.2, 0.1, 0.05, 1),
             max_w=w * 0.85, max_h=h * 0.8)
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(alpha)
    return surf


def make_button(w, h, color="green", caption=None, icon=None, pressed=False, disabled=False,
                shape="pill", caption_size=None, icon_params=None, subicon=None, price=None):
    """A glossy button; 'pressed' is darker and pushed down by 3 px, 'disabled' grey."""
    surf, ctx = surface(w, h)
    c = col(color)
    if disabled:
        c = mix(c, rgb("#8a8a8a"), 0.8)
    if pressed:
        c = darker(c, 0.2)
    dy = 3 if pressed else 0
    pad = 3
    if shape == "circle":
        r = min(w, h) / 2 - pad
        ctx.arc(w / 2, h / 2 + 3, r, 0, 2 * math.pi)
        ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.fill()
        ctx.arc(w / 2, h / 2 + dy, r, 0, 2 * math.pi)
    elif shape == "square":
        rounded_rect(ctx, pad, pad + 3, w - 2 * pad, h - 2 * pad - 3, min(w, h) * 0.22)
        ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.fill()
        rounded_rect(ctx, pad, pad + dy, w - 2 * pad, h - 2 * pad - 3, min(w, h) * 0.22)
    else:
        rr = (h - 2 * pad) / 2
        rounded_rect(ctx, pad, pad + 3, w - 2 * pad, h - 2 * pad - 3, rr)
        ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.fill()
        rounded_rect(ctx, pad, pad + dy, w - 2 * pad, h - 2 * pad - 3, rr)
    ctx.set_source(vgrad(pad, h - pad, lighter(c, 0.35), darker(c, 0.15)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*darker(c, 0.55))
    ctx.set_line_width(max(2.5, min(w, h) * 0.05))
    ctx.stroke()
    # gloss band on the upper half
    if shape == "circle":
        gloss(ctx, w / 2, h * 0.32 + dy, w * 0.32, h * 0.16, 0.45)
    else:
        rounded_rect(ctx, pad + 6, pad + 4 + dy, w - 2 * pad - 12, (h - 2 * pad) * 0.4, (h - 2 * pad) * 0.2)
        ctx.set_source_rgba(1, 1, 1, 0.28)
        ctx.fill()
    cx, cy = w / 2, h / 2 + dy - 1
    if icon and caption:
        r = min(h * 0.32, w * 0.2)
        draw_icon(ctx, icon, pad + r + h * 0.15, cy, r, **(icon_params or {}))
        text(ctx, caption, cx + r * 0.9, cy, caption_size or h * 0.42, max_w=w - 3 * r - 10,
             outline=darker(c, 0.6))
    elif icon:
        draw_icon(ctx, icon, cx, cy, min(w, h) * 0.33, **(icon_params or {}))
    elif caption:
        text(ctx, caption, cx, cy, caption_size or h * 0.45, max_w=w * 0.82, max_h=h * 0.8,
             outline=darker(c, 0.6))
    if subicon:
        draw_icon(ctx, subicon, w * 0.82, h * 0.3, min(w, h) * 0.2)
    return surf


def make_caption(w, h, words, color="#fff3a0", color2="#ff9a1a", outline="#5a2a00", size=None,
                 italic=False):
    """Word-art picture: the captions that carry the game's words."""
    surf, ctx = surface(w, h)
    text(ctx, words, w / 2, h / 2, size or h * 0.62, outline=col(outline), outline_w=max(3, h * 0.09),
         grad=(col(color), col(color2)), max_w=w * 0.96, max_h=h * 0.92)
    return surf


def make_icon(w, h, icon, bg=None, bg_color="blue", badge=None, badge_color="#ff3b3b",
              scale=0.42, caption=None, **params):
    surf, ctx = surface(w, h)
    if bg == "circle":
        ctx.arc(w / 2, h / 2, min(w, h) / 2 - 3, 0, 2 * math.pi)
        c = col(bg_color)
        ctx.set_source(vgrad(0, h, lighter(c, 0.35), darker(c, 0.15)))
        ctx.fill_preserve()
        ctx.set_source_rgba(*darker(c, 0.5))
        ctx.set_line_width(3)
        ctx.stroke()
    elif bg == "square":
        _panel_shape(ctx, w, h, bg_color, min(w, h) * 0.2, None, False, 3)
    r = min(w, h) * scale
    cy = h / 2 - (h * 0.1 if caption else 0)
    draw_icon(ctx, icon, w / 2, cy, r, **params)
    if caption:
        text(ctx, caption, w / 2, h * 0.82, h * 0.22, max_w=w * 0.95)
    if badge:
        br = min(w, h) * 0.2
        ctx.arc(w - br - 2, br + 2, br, 0, 2 * math.pi)
        ctx.set_source_rgba(*col(badge_color))
        ctx.fill_preserve()
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.set_line_width(2)
        ctx.stroke()
        text(ctx, badge, w - br - 2, br + 2, br * 1.2, max_w=br * 1.7)
    return surf


def make_glow(w, h, color="#fff4a0", rays=12, alpha=0.9):
    """A turning glow: soft disc with rays (behind rewards and video buttons)."""
    surf, ctx = surface(w, h)
    c = col(color)
    cx, cy, r = w / 2, h / 2, min(w, h) / 2
    ctx.save()
    ctx.translate(cx, cy)
    for i in range(rays):
        ctx.rotate(2 * math.pi / rays)
        ctx.move_to(0, 0)
        ctx.line_to(-r * 0.16, -r)
        ctx.line_to(r * 0.16, -r)
        ctx.close_path()
    ctx.restore()
    ctx.set_source(rgrad(cx, cy, 0, r, (c[0], c[1], c[2], alpha * 0.8), (c[0], c[1], c[2], 0)))
    ctx.fill()
    ctx.arc(cx, cy, r * 0.6, 0, 2 * math.pi)
    ctx.set_source(rgrad(cx, cy, 0, r * 0.6, (1, 1, 1, alpha), (c[0], c[1], c[2], 0)))
    ctx.fill()
    return surf


def make_solid(w, h, color="#000000", alpha=0.6, radius=0):
    surf, ctx = surface(w, h)
    c = col(color)
    if radius:
        rounded_rect(ctx, 0, 0, w, h, radius)
    else:
        ctx.rectangle(0, 0, w, h)
    ctx.set_source_rgba(c[0], c[1], c[2], alpha)
    ctx.fill()
    return surf


def make_empty(w=4, h=4):
    surf, _ = surface(w, h)
    return surf


def make_bubble(w, h, color="white", tail="left"):
    surf, ctx = surface(w, h)
    th = h * 0.18
    rounded_rect(ctx, 4, 4, w - 8, h - th - 8, min(w, h) * 0.2)
    tx = w * 0.25 if tail == "left" else w * 0.75
    ctx.move_to(tx - 15, h - th - 6)
    ctx.line_to(tx - 25, h - 4)
    ctx.line_to(tx + 15, h - th - 6)
    ctx.close_path()
    ctx.set_source_rgba(*col(color))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.3, 0.2, 0.1, 1)
    ctx.set_line_width(3)
    ctx.stroke()
    return surf


def make_progress(w, h, color="green", track=False):
    surf, ctx = surface(w, h)
    rr = h / 2 - 1
    rounded_rect(ctx, 1, 1, w - 2, h - 2, rr)
    if track:
        ctx.set_source_rgba(0.1, 0.1, 0.2, 0.6)
        ctx.fill()
    else:
        c = col(color)
        ctx.set_source(vgrad(0, h, lighter(c, 0.4), darker(c, 0.2)))
        ctx.fill()
        rounded_rect(ctx, 4, 3, w - 8, h * 0.35, h * 0.17)
        ctx.set_source_rgba(1, 1, 1, 0.35)
        ctx.fill()
    return surf


def make_ring(size, color="#2fb5ff", width=14, track=False):
    """The star meter's ring (track) and its radial fill."""
    surf, ctx = surface(size, size)
    c = col(color)
    r = size / 2 - width / 2 - 2
    ctx.arc(size / 2, size / 2, r, 0, 2 * math.pi)
    if track:
        ctx.set_source_rgba(0.1, 0.12, 0.25, 0.75)
        ctx.set_line_width(width + 4)
        ctx.stroke_preserve()
        ctx.set_source_rgba(1, 1, 1, 0.5)
        ctx.set_line_width(2)
        ctx.stroke()
    else:
        ctx.set_source(rgrad(size / 2, size / 2, r - width, r + width, lighter(c, 0.5), darker(c, 0.1)))
        ctx.set_line_width(width)
        ctx.stroke()
    return surf


# ----------------------------------------------------------------------------- characters

def draw_pepper_char(ctx, cx, cy, s, pose="stand", t=0.0, mood="happy"):
    """The friendly chili-pepper character: a red pepper with arms, legs, a green cap.
    `t` (0..1) is the phase inside an animation, `pose` the movement."""
    bob = math.sin(t * 2 * math.pi)
    lean = 0.0
    arm_l = arm_r = 0.0
    jump = 0.0
    sx, sy = 1.0, 1.0
    if pose == "stand":
        sy = 1 + 0.03 * bob
        sx = 1 - 0.03 * bob
        arm_l, arm_r = 0.2 + 0.1 * bob, -0.2 - 0.1 * bob
    elif pose in ("cheer", "celebrate"):
        jump = abs(math.sin(t * math.pi * (2 if pose == "celebrate" else 1))) * 0.25
        arm_l, arm_r = -2.2 - 0.4 * bob, 2.2 + 0.4 * bob
    elif pose == "eat":
        arm_l, arm_r = -1.2, 1.2 + 0.5 * bob
        sy = 1 + 0.05 * bob
    elif pose in ("sad", "cry"):
        lean = 0.1 * bob
        arm_l, arm_r = 0.5, -0.5
        sy = 0.95
        mood = "sad"
    elif pose == "recover":
        arm_l, arm_r = -1.5 * t, 1.5 * t
        mood = "happy" if t > 0.5 else "sad"
    elif pose == "wave":
        arm_l, arm_r = 0.2, 2.0 + 0.6 * bob
    elif pose == "surprised":
        arm_l, arm_r = -1.0, 1.0
        jump = 0.08 * abs(bob)
        mood = "wow"
    ctx.save()
    ctx.translate(cx, cy - jump * s)
    ctx.rotate(lean)
    ctx.scale(sx, sy)
    # legs
    ctx.set_source_rgba(0.2, 0.5, 0.15, 1)
    ctx.set_line_width(s * 0.07)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for lx in (-0.18, 0.18):
        ctx.move_to(lx * s, 0.35 * s)
        ctx.line_to(lx * s * 1.3, 0.62 * s)
        ctx.stroke()
        ctx.save()
        ctx.translate(lx * s * 1.3, 0.64 * s)
        ctx.scale(s * 0.11, s * 0.06)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(0.55, 0.3, 0.1, 1)
        ctx.fill()
        ctx.set_source_rgba(0.2, 0.5, 0.15, 1)
    # arms
    for side, ang in ((-1, arm_l), (1, arm_r)):
        ctx.save()
        ctx.translate(side * 0.3 * s, -0.02 * s)
        ctx.rotate(ang)
        ctx.move_to(0, 0)
        ctx.line_to(side * 0.22 * s, 0.22 * s)
        ctx.set_source_rgba(0.2, 0.5, 0.15, 1)
        ctx.set_line_width(s * 0.06)
        ctx.stroke()
        ctx.arc(side * 0.22 * s, 0.22 * s, s * 0.05, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
        ctx.restore()
    # body: a plump curved pepper
    ctx.move_to(-0.32 * s, -0.3 * s)
    ctx.curve_to(-0.45 * s, 0.05 * s, -0.3 * s, 0.4 * s, 0.0, 0.45 * s)
    ctx.curve_to(0.3 * s, 0.4 * s, 0.42 * s, 0.05 * s, 0.32 * s, -0.3 * s)
    ctx.curve_to(0.2 * s, -0.42 * s, -0.2 * s, -0.42 * s, -0.32 * s, -0.3 * s)
    ctx.close_path()
    red = rgb("#e8322b")
    ctx.set_source(rgrad(-0.12 * s, -0.15 * s, s * 0.02, s * 0.6, lighter(red, 0.45), darker(red, 0.25)))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.35, 0.05, 0.02, 1)
    ctx.set_line_width(s * 0.025)
    ctx.stroke()
    gloss(ctx, -0.16 * s, -0.12 * s, 0.07 * s, 0.16 * s, 0.6)
    # cap and stem
    ctx.move_to(-0.3 * s, -0.3 * s)
    ctx.curve_to(-0.2 * s, -0.48 * s, 0.2 * s, -0.48 * s, 0.3 * s, -0.3 * s)
    ctx.curve_to(0.1 * s, -0.36 * s, -0.1 * s, -0.36 * s, -0.3 * s, -0.3 * s)
    ctx.set_source_rgba(*art.LEAF)
    ctx.fill()
    ctx.move_to(0, -0.42 * s)
    ctx.curve_to(0.02 * s, -0.55 * s, 0.1 * s, -0.6 * s, 0.16 * s, -0.62 * s)
    ctx.set_source_rgba(*darker(art.LEAF, 0.2))
    ctx.set_line_width(s * 0.05)
    ctx.stroke()
    # face
    ey = -0.08 * s
    for ex in (-0.12, 0.12):
        ctx.save()
        ctx.translate(ex * s, ey)
        if mood == "sad":
            ctx.scale(s * 0.05, s * 0.035)
        else:
            ctx.scale(s * 0.055, s * 0.07)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
        ctx.arc(ex * s + 0.01 * s, ey + 0.01 * s, s * 0.03, 0, 2 * math.pi)
        ctx.set_source_rgba(0.1, 0.05, 0.05, 1)
        ctx.fill()
    ctx.set_source_rgba(0.25, 0.02, 0.02, 1)
    ctx.set_line_width(s * 0.025)
    if mood == "sad":
        ctx.arc(0, 0.16 * s, 0.08 * s, 1.15 * math.pi, 1.85 * math.pi)
        ctx.stroke()
        # tears
        for ex in (-0.14, 0.14):
            ctx.move_to(ex * s, ey + 0.05 * s)
            ctx.curve_to(ex * s - 0.03 * s, ey + 0.12 * s, ex * s + 0.03 * s, ey + 0.12 * s, ex * s, ey + 0.05 * s)
            ctx.set_source_rgba(0.4, 0.75, 1, 1)
            ctx.set_line_width(s * 0.03)
            ctx.stroke()
    elif mood == "wow":
        ctx.arc(0, 0.1 * s, 0.045 * s, 0, 2 * math.pi)
        ctx.fill()
    else:
        ctx.arc(0, 0.04 * s, 0.1 * s, 0.15 * math.pi, 0.85 * math.pi)
        ctx.stroke()
    if pose == "eat":
        # a pine cone in hand
        _pinecone(ctx, 0.38 * s, 0.05 * s + bob * 0.05 * s, s * 0.1)
    ctx.restore()


def draw_thief(ctx, cx, cy, s, pose="stand", t=0.0):
    """The thief: a sly rabbit-eared raccoon in a mask and a striped shirt."""
    bob = math.sin(t * 2 * math.pi)
    lean, arm, spin, jump = 0.0, 0.0, 0.0, 0.0
    dizzy = pose == "dizzy"
    if pose == "stand":
        lean = 0.05 * bob
        arm = 0.2 * bob
    elif pose == "steal":
        arm = -1.6 + 1.0 * math.sin(t * math.pi)
        lean = -0.2 * math.sin(t * math.pi)
    elif pose == "lose":
        jump = 0.2 * math.sin(t * math.pi)
        spin = t * 2 * math.pi
    elif dizzy:
        lean = 0.15 * bob
    ctx.save()
    ctx.translate(cx, cy - jump * s)
    ctx.rotate(lean + (0.0 if pose != "lose" else 0.25 * math.sin(spin)))
    fur = rgb("#8a8a96")
    dark = rgb("#3a3a46")
    # ears
    for sx in (-1, 1):
        ctx.save()
        ctx.translate(sx * 0.17 * s, -0.52 * s)
        ctx.rotate(sx * 0.25)
        ctx.scale(0.07 * s, 0.2 * s)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(*fur)
        ctx.fill_preserve()
        ctx.set_source_rgba(*dark)
        ctx.set_line_width(s * 0.02)
        ctx.stroke()
    # body with striped shirt
    ctx.save()
    ctx.translate(0, 0.2 * s)
    ctx.scale(0.3 * s, 0.28 * s)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(0.95, 0.95, 0.95, 1)
    ctx.fill_preserve()
    ctx.save()
    ctx.clip_preserve()
    ctx.new_path()
    for i in range(-3, 4):
        ctx.rectangle(-0.4 * s, 0.2 * s + i * 0.09 * s, 0.8 * s, 0.045 * s)
    ctx.set_source_rgba(0.15, 0.15, 0.3, 1)
    ctx.fill()
    ctx.restore()
    ctx.set_source_rgba(*dark)
    ctx.set_line_width(s * 0.02)
    ctx.stroke()
    # arm holding a sack
    ctx.save()
    ctx.translate(0.25 * s, 0.1 * s)
    ctx.rotate(arm)
    ctx.move_to(0, 0)
    ctx.line_to(0.25 * s, 0.05 * s)
    ctx.set_source_rgba(*fur)
    ctx.set_line_width(s * 0.07)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    _bag(ctx, 0.33 * s, 0.15 * s, 0.13 * s, rgb("#b08a4a"))
    ctx.restore()
    # head
    ctx.save()
    ctx.translate(0, -0.2 * s)
    ctx.scale(0.27 * s, 0.24 * s)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(rgrad(-0.05 * s, -0.25 * s, s * 0.02, s * 0.3, lighter(fur, 0.3), darker(fur, 0.1)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*dark)
    ctx.set_line_width(s * 0.02)
    ctx.stroke()
    # bandit mask
    rounded_rect(ctx, -0.25 * s, -0.27 * s, 0.5 * s, 0.12 * s, 0.06 * s)
    ctx.set_source_rgba(0.1, 0.1, 0.15, 1)
    ctx.fill()
    for ex in (-0.1, 0.1):
        if dizzy:
            ctx.set_source_rgba(1, 1, 1, 1)
            ctx.set_line_width(s * 0.015)
            ctx.save()
            ctx.translate(ex * s, -0.21 * s)
            for k in range(3):
                ctx.arc(0, 0, (0.012 + k * 0.012) * s, t * 6.28 + k, t * 6.28 + k + 4.5)
                ctx.stroke()
            ctx.restore()
        else:
            ctx.arc(ex * s, -0.21 * s, 0.035 * s, 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 1, 1)
            ctx.fill()
            ctx.arc(ex * s + 0.012 * s, -0.21 * s, 0.017 * s, 0, 2 * math.pi)
            ctx.set_source_rgba(0, 0, 0, 1)
            ctx.fill()
    ctx.arc(0, -0.12 * s, 0.035 * s, 0, 2 * math.pi)
    ctx.set_source_rgba(0.1, 0.05, 0.05, 1)
    ctx.fill()
    ctx.set_line_width(s * 0.015)
    if pose == "lose" or dizzy:
        ctx.arc(0, -0.02 * s, 0.05 * s, 1.2 * math.pi, 1.8 * math.pi)
    else:
        ctx.arc(0.02 * s, -0.1 * s, 0.07 * s, 0.2 * math.pi, 0.7 * math.pi)
    ctx.stroke()
    ctx.restore()
    if dizzy:
        # stars circling the head
        for k in range(3):
            a = t * 2 * math.pi + k * 2 * math.pi / 3
            star_path(ctx, cx + math.cos(a) * 0.28 * s, cy - 0.5 * s + math.sin(a) * 0.07 * s, 0.05 * s, 0.02 * s)
            ctx.set_source_rgba(1, 0.9, 0.2, 1)
            ctx.fill()


def draw_cat(ctx, cx, cy, s):
    """The helper cat of the guides."""
    orange = rgb("#f3a04a")
    for sx in (-1, 1):
        ctx.move_to(cx + sx * 0.32 * s, cy - 0.15 * s)
        ctx.line_to(cx + sx * 0.38 * s, cy - 0.52 * s)
        ctx.line_to(cx + sx * 0.1 * s, cy - 0.3 * s)
        ctx.close_path()
        ctx.set_source_rgba(*orange)
        ctx.fill_preserve()
        ctx.set_source_rgba(0.35, 0.2, 0.05, 1)
        ctx.set_line_width(s * 0.02)
        ctx.stroke()
    ctx.save()
    ctx.translate(cx, cy + 0.35 * s)
    ctx.scale(0.3 * s, 0.25 * s)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(*orange)
    ctx.fill()
    ctx.save()
    ctx.translate(cx, cy - 0.05 * s)
    ctx.scale(0.4 * s, 0.32 * s)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(rgrad(cx, cy - 0.15 * s, s * 0.02, s * 0.45, lighter(orange, 0.4), darker(orange, 0.1)))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.35, 0.2, 0.05, 1)
    ctx.set_line_width(s * 0.02)
    ctx.stroke()
    for ex in (-0.15, 0.15):
        ctx.save()
        ctx.translate(cx + ex * s, cy - 0.08 * s)
        ctx.scale(0.05 * s, 0.07 * s)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(0.15, 0.3, 0.1, 1)
        ctx.fill()
        ctx.arc(cx + ex * s + 0.015 * s, cy - 0.1 * s, 0.018 * s, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
    ctx.arc(cx, cy + 0.03 * s, 0.03 * s, 0, 2 * math.pi)
    ctx.set_source_rgba(0.9, 0.4, 0.5, 1)
    ctx.fill()
    ctx.set_source_rgba(0.35, 0.2, 0.05, 1)
    ctx.set_line_width(s * 0.012)
    for sx in (-1, 1):
        for dy in (-0.02, 0.03):
            ctx.move_to(cx + sx * 0.12 * s, cy + 0.05 * s)
            ctx.line_to(cx + sx * 0.38 * s, cy + (0.03 + dy) * s)
    ctx.stroke()


def make_character(w, h, who="pepper", pose="stand", t=0.25, mood="happy", bg=None):
    surf, ctx = surface(w, h)
    if bg:
        ctx.arc(w / 2, h / 2, min(w, h) / 2 - 3, 0, 2 * math.pi)
        c = col(bg)
        ctx.set_source(vgrad(0, h, lighter(c, 0.3), darker(c, 0.1)))
        ctx.fill()
    s = min(w, h) * 1.1 if who != "cat" else min(w, h) * 0.95
    if who == "pepper":
        draw_pepper_char(ctx, w / 2, h * 0.5, min(w, h) * 0.72, pose, t, mood)
    elif who == "thief":
        draw_thief(ctx, w / 2, h * 0.55, s * 0.85, pose, t)
    else:
        draw_cat(ctx, w / 2, h * 0.45, s)
    return surf


# ----------------------------------------------------------------------------- backgrounds

BOARD_THEMES = [
    # sky top, sky bottom, ground, accent (six board backgrounds, one per 20 levels)
    ("#7fd3ff", "#d8f3ff", "#6cc24a", "#f7e36a"),   # sunny farm
    ("#ffb37a", "#ffe3c2", "#c8a24a", "#ff7a4a"),   # harvest sunset
    ("#5a78d8", "#b9c8ff", "#3f9a6a", "#ffffff"),   # evening garden
    ("#9be3c9", "#e9fff6", "#4fae7a", "#ff9ac0"),   # spring orchard
    ("#c7b2ff", "#f0e8ff", "#8a7ad0", "#ffe066"),   # lavender fields
    ("#24305e", "#5a6aa8", "#2a5a4a", "#fff3a0"),   # night market
]


def _hills(ctx, w, h, y, c, amp, seed, alpha=1.0):
    rr = Rand(seed)
    ctx.move_to(0, h)
    ctx.line_to(0, y)
    n = 5
    for i in range(n):
        x0 = w * i / n
        x1 = w * (i + 1) / n
        ctx.curve_to(x0 + (x1 - x0) * 0.3, y - amp * rr.uniform(0.4, 1.0),
                     x0 + (x1 - x0) * 0.7, y - amp * rr.uniform(0.4, 1.0), x1, y + rr.uniform(-amp * 0.2, amp * 0.2))
    ctx.line_to(w, h)
    ctx.close_path()
    ctx.set_source(vgrad(y - amp, h, lighter(c, 0.2), darker(c, 0.2)))
    ctx.paint_with_alpha(0) if False else None
    ctx.fill()


def _cloud(ctx, x, y, s, a=0.85):
    for (dx, dy, r) in ((0, 0, 1), (0.9, 0.15, 0.8), (-0.9, 0.2, 0.75), (0.4, -0.45, 0.7)):
        ctx.arc(x + dx * s, y + dy * s, r * s, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, a)
        ctx.fill()


def make_board_bg(w, h, theme=0):
    """The game scene's background: sky, hills, a field and vegetables peeking."""
    sky0, sky1, ground, accent = (rgb(x) for x in BOARD_THEMES[theme % 6])
    surf, ctx = surface(w, h)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(vgrad(0, h * 0.6, sky0, sky1))
    ctx.fill()
    rr = Rand(100 + theme)
    if theme == 5 or theme == 2:
        for _ in range(60):
            ctx.arc(rr.uniform(0, w), rr.uniform(0, h * 0.5), rr.uniform(1, 2.5), 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 0.9, rr.uniform(0.5, 1))
            ctx.fill()
        ctx.arc(w * 0.8, h * 0.1, 45, 0, 2 * math.pi)
        ctx.set_source_rgba(*accent)
        ctx.fill()
    else:
        ctx.arc(w * 0.82, h * 0.09, 60, 0, 2 * math.pi)
        ctx.set_source(rgrad(w * 0.82, h * 0.09, 10, 90, (1, 1, 0.85, 1), (1, 0.9, 0.4, 0)))
        ctx.fill()
        for i in range(4):
            _cloud(ctx, rr.uniform(50, w - 50), rr.uniform(h * 0.05, h * 0.3), rr.uniform(25, 45))
    _hills(ctx, w, h, h * 0.55, darker(ground, 0.1), 80, 7 + theme)
    _hills(ctx, w, h, h * 0.68, ground, 60, 17 + theme)
    # field rows
    for i in range(8):
        y = h * 0.72 + i * h * 0.04
        ctx.rectangle(0, y, w, h * 0.015)
        ctx.set_source_rgba(*darker(ground, 0.25)[:3], 0.5)
        ctx.fill()
    # vegetables growing in the field: faded, so they never pass for pieces of the board
    ctx.push_group()
    for i in range(10):
        k = (i + theme) % 6
        art.draw_vegetable(ctx, k, 1 + (i % 3), rr.uniform(30, w - 30), rr.uniform(h * 0.8, h * 0.98), 46,
                           halo=False, pips=False, face=False)
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(0.45)
    # soft vignette so the board stands out
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(rgrad(w / 2, h * 0.45, h * 0.2, h * 0.75, (0, 0, 0, 0), (0, 0, 0, 0.25)))
    ctx.fill()
    return surf


MAP_THEMES = [
    ("#8fdc6a", "#5ab84a", "#f4e2a0"),  # meadow
    ("#e9c86a", "#c89a3a", "#fff0c0"),  # wheat fields
    ("#7ac8e8", "#4aa0c8", "#e8f8ff"),  # river
    ("#f0a0b8", "#d07090", "#fff0f4"),  # blossom
    ("#b8a0e8", "#8a70c8", "#f4f0ff"),  # twilight
    ("#a8e0a0", "#5a9a5a", "#e8ffe0"),  # forest
]


def make_map_bg(w, h, index=0, gray=False, partial=False):
    """One section of the level map (20 levels); gray covers hide sections not reached yet."""
    light, dark, path = (rgb(x) for x in MAP_THEMES[index % 6])
    surf, ctx = surface(w, h)
    rr = Rand(500 + index)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(vgrad(0, h, light, dark))
    ctx.fill()
    # patches, trees, ponds
    for _ in range(26):
        x, y, r = rr.uniform(0, w), rr.uniform(0, h), rr.uniform(30, 90)
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(1, 0.6)
        ctx.arc(0, 0, r, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(*lighter(light, 0.2)[:3], 0.35)
        ctx.fill()
    for _ in range(22):
        x, y = rr.uniform(20, w - 20), rr.uniform(20, h - 20)
        if abs(x - w / 2) < 180:
            x = x + (260 if x > w / 2 else -260) * 0.8
            x = max(20, min(w - 20, x))
        ctx.rectangle(x - 4, y, 8, 22)
        ctx.set_source_rgba(0.45, 0.28, 0.1, 1)
        ctx.fill()
        ctx.arc(x, y, rr.uniform(18, 28), 0, 2 * math.pi)
        ctx.set_source_rgba(*darker(dark, 0.2)[:3], 1)
        ctx.fill()
    # the winding path through the level buttons (the positions of "mapPos.plist")
    pts = [map_to_image(p, index, h) for _, p in sorted(map_points().items())]
    _smooth_path(ctx, pts)
    ctx.set_source_rgba(*darker(path, 0.25))
    ctx.set_line_width(64)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*path)
    ctx.set_line_width(50)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*darker(path, 0.12))
    ctx.set_line_width(4)
    ctx.set_dash([14, 18])
    ctx.stroke()
    ctx.set_dash([])
    # vegetables at the edges, beside the road's turns (rows of buttons run from x 150 to 650)
    for i in range(7):
        art.draw_vegetable(ctx, (i + index) % 6, 2 + i % 4, rr.uniform(28, 70) if i % 2 else rr.uniform(730, 772),
                           rr.uniform(80, h - 80), 80, halo=False, pips=False)
    # the road's rows (MAP_ROW_Y above a section's bottom; pictures are top-aligned with their
    # section): words and locks go in the open ground between them
    rows = [MAP_SECTION_H - y for y in MAP_ROW_Y]
    if not gray:
        text(ctx, "Area %d" % (index + 1), w / 2, (rows[0] + rows[1]) / 2, 34, fill=(1, 1, 1, 0.9),
             outline=(0.2, 0.1, 0, 0.8))
    if gray:
        ctx.rectangle(0, 0, w, h)
        ctx.set_operator(cairo.OPERATOR_HSL_SATURATION)
        ctx.set_source_rgba(0.5, 0.5, 0.5, 1)
        ctx.fill()
        ctx.set_operator(cairo.OPERATOR_OVER)
        ctx.rectangle(0, 0, w, h)
        ctx.set_source_rgba(0.15, 0.15, 0.2, 0.45)
        ctx.fill()
        # mist clouds and a lock on the locked section
        for i in range(8):
            _cloud(ctx, rr.uniform(60, w - 60), rr.uniform(80, h - 80), rr.uniform(50, 90), 0.55)
        between = (rows[1] + rows[2]) / 2
        _lock(ctx, w / 2 - 80, between + 8, 48)
        text(ctx, "Locked", w / 2 + 50, between, 44, fill=(1, 1, 1, 0.95), outline=(0.1, 0.1, 0.1, 1))
        if partial:
            # the partial cover fades out at its lower edge into the open section below
            ctx.set_operator(cairo.OPERATOR_DEST_IN)
            g = cairo.LinearGradient(0, 0, 0, h)
            g.add_color_stop_rgba(0, 0, 0, 0, 1)
            g.add_color_stop_rgba(0.8, 0, 0, 0, 1)
            g.add_color_stop_rgba(1, 0, 0, 0, 0)
            ctx.rectangle(0, 0, w, h)
            ctx.set_source(g)
            ctx.fill()
            ctx.set_operator(cairo.OPERATOR_OVER)
    return surf


MAP_SECTION_H = 1100  # one background per 20 levels; six stacked make the map
# Heights above a section's bottom of its four rows of buttons, as assets/map_pos.py lays them
# out (the middle of a row bows 34 higher).
MAP_ROW_Y = [90 + 34, 336.7 + 34, 583.3 + 34, 830 + 34]


def map_points():
    """Level button positions in map-file coordinates: from the authored "mapPos.plist" when
    it exists (so the path runs through the buttons), else the default layout below, which
    the level data can adopt: level n at y = 6500 - 54.5 (n - 1), swinging left and right."""
    import os
    import re
    import xml.etree.ElementTree as ET
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    for cand in (os.path.join(root, "assets", "mapPos.plist"), os.path.join(root, "assets", "maps", "mapPos.plist")):
        if os.path.exists(cand):
            try:
                d = ET.parse(cand).getroot().find("dict")
                kids = list(d)
                out = {}
                for i in range(0, len(kids) - 1, 2):
                    key, val = kids[i].text, kids[i + 1]
                    sub = list(val)
                    for j in range(0, len(sub) - 1, 2):
                        if sub[j].text == "position":
                            m = re.findall(r"-?[0-9.]+", sub[j + 1].text or "")
                            out[int(key)] = (float(m[0]), float(m[1]))
                if len(out) >= 120:
                    return out
            except (ET.ParseError, ValueError, IndexError, AttributeError, TypeError):
                pass  # a broken file: fall back to the default path
    return default_map_points()


def default_map_points():
    return {n: (400 + 230 * math.sin((n - 1) * 0.55), 6500 - 54.5 * (n - 1)) for n in range(1, 161)}


def map_to_image(p, index, h):
    """Map-file point -> pixel of background `index` (screen mapping at scale 1: node
    y = 6650 - y; the backgrounds stack from node y 0, each MAP_SECTION_H tall)."""
    x, y = p
    node_y = 6650.0 - y
    return (x, (index + 1) * MAP_SECTION_H - node_y)  # images are top-aligned with their section


def _smooth_path(ctx, pts):
    if len(pts) < 2:
        return
    ctx.move_to(*pts[0])
    for i in range(len(pts) - 1):
        p0 = pts[i - 1] if i > 0 else pts[i]
        p1, p2 = pts[i], pts[i + 1]
        p3 = pts[i + 2] if i + 2 < len(pts) else p2
        c1 = (p1[0] + (p2[0] - p0[0]) / 6.0, p1[1] + (p2[1] - p0[1]) / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6.0, p2[1] - (p3[1] - p1[1]) / 6.0)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])


def make_splash(w, h):
    """"lets_fun.jpg": the loading picture."""
    surf = make_board_bg(w, h, 0)
    ctx = cairo.Context(surf)
    text(ctx, "Sprout", w / 2, h * 0.3, 140, grad=(rgb("#fff6a0"), rgb("#ff8a1a")), outline=rgb("#6a2a00"),
         outline_w=14)
    text(ctx, "Let's have fun!", w / 2, h * 0.42, 56, fill=(1, 1, 1, 1), outline=rgb("#2a5a10"))
    for i in range(6):
        art.draw_vegetable(ctx, i, 3 + (i % 4), w * (0.12 + i * 0.152), h * 0.55, 120, halo=True, pips=False)
    draw_pepper_char(ctx, w / 2, h * 0.72, 330, "cheer", 0.25)
    text(ctx, "Loading...", w / 2, h * 0.9, 40, fill=(1, 1, 1, 1), outline=(0, 0, 0, 0.7))
    return surf


def make_mask(w, h, alpha=0.0):
    surf, ctx = surface(w, h)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source_rgba(0, 0, 0.05, alpha)
    ctx.fill()
    return surf


def make_frame_piece(kind):
    """Board frame pieces: a straight edge 'shu' (vertical, 12 × 78) and a corner 'wang'."""
    wood0, wood1 = rgb("#fff1c2"), rgb("#c8862a")
    if kind == "shu":
        surf, ctx = surface(12, 78)
        rounded_rect(ctx, 1, 0, 10, 78, 4)
        g = cairo.LinearGradient(0, 0, 12, 0)
        g.add_color_stop_rgba(0, *wood1)
        g.add_color_stop_rgba(0.5, *wood0)
        g.add_color_stop_rgba(1, *wood1)
        ctx.set_source(g)
        ctx.fill_preserve()
        ctx.set_source_rgba(0.4, 0.2, 0, 1)
        ctx.set_line_width(1.5)
        ctx.stroke()
        return surf
    # corner: an L whose arms lie along the top and the left edge of a 27 × 27 square
    surf, ctx = surface(27, 27)
    ctx.move_to(6, 27)
    ctx.line_to(6, 10)
    ctx.arc(14, 14, 8, math.pi, 1.5 * math.pi)
    ctx.line_to(27, 6)
    ctx.set_source_rgba(0.4, 0.2, 0, 1)
    ctx.set_line_width(12)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*mix(wood0, wood1, 0.4))
    ctx.set_line_width(9)
    ctx.stroke()
    return surf


# ----------------------------------------------------------------------------- more pieces

def make_topbar(w, h):
    """'Trabcula.png': the wooden beam with leaves across the top of the game scene."""
    surf, ctx = surface(w, h)
    ctx.rectangle(0, 0, w, h * 0.62)
    ctx.set_source(vgrad(0, h * 0.62, rgb("#c98a4a"), rgb("#7a4a1a")))
    ctx.fill()
    for x in range(0, w, 40):
        ctx.move_to(x, 0)
        ctx.line_to(x + 20, h * 0.62)
    ctx.set_source_rgba(0.4, 0.2, 0.05, 0.25)
    ctx.set_line_width(3)
    ctx.stroke()
    ctx.rectangle(0, h * 0.58, w, 6)
    ctx.set_source_rgba(0.3, 0.15, 0.02, 1)
    ctx.fill()
    rr = Rand(77)
    for i in range(22):
        x = i * w / 21.0 + rr.uniform(-8, 8)
        y = h * 0.62 + rr.uniform(-6, 10)
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(rr.uniform(0.6, 2.4))
        ctx.scale(22, 22)
        art._leaf(ctx, 0, 0, 1.6, 0, 0.35, mix(art.LEAF, rgb("#8ad04a"), rr.uniform(0, 0.6)))
        ctx.restore()
    return surf


def make_shadow(w, h):
    surf, ctx = surface(w, h)
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.scale(w / 2 - 2, h / 2 - 2)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(rgrad(w / 2, h / 2, 0, w / 2, (0, 0, 0, 0.5), (0, 0, 0, 0)))
    ctx.fill()
    return surf


def make_price_tag(w, h, price="100"):
    surf, ctx = surface(w, h)
    rounded_rect(ctx, 2, 2, w - 4, h - 4, h / 2 - 2)
    ctx.set_source_rgba(0.1, 0.1, 0.2, 0.7)
    ctx.fill()
    _coin(ctx, h / 2 + 2, h / 2, h * 0.38)
    text(ctx, price, w / 2 + h * 0.35, h / 2, h * 0.55, max_w=w - h - 6)
    return surf


def make_text_picture(w, h, words, dark=False):
    """A picture that carries sentences (guides, dialogs)."""
    surf, ctx = surface(w, h)
    if dark:
        text(ctx, words, w / 2, h / 2, h * 0.42, fill=rgb("#5a2a0a"), outline=(1, 1, 1, 0.9),
             max_w=w * 0.95, max_h=h * 0.95, shadow=False)
    else:
        text(ctx, words, w / 2, h / 2, h * 0.42, fill=(1, 1, 1, 1), outline=(0.1, 0.1, 0.25, 1),
             max_w=w * 0.95, max_h=h * 0.95)
    return surf


def make_level_button(open_=True):
    """Level buttons on the map: 'bt00.png' locked (grey stone with a lock), 'bt01.png' open.
    72 px: the map node is drawn at scale 1.5."""
    w = h = 72
    surf, ctx = surface(w, h)
    ctx.scale(0.75, 0.75)
    w = h = 96
    c = rgb("#ff9a2a") if open_ else rgb("#8a8f99")
    ctx.arc(w / 2, h / 2 + 3, 42, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    ctx.arc(w / 2, h / 2, 42, 0, 2 * math.pi)
    ctx.set_source(vgrad(6, 90, lighter(c, 0.4), darker(c, 0.2)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*darker(c, 0.6))
    ctx.set_line_width(4)
    ctx.stroke()
    ctx.arc(w / 2, h / 2, 33, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.25)
    ctx.set_line_width(3)
    ctx.stroke()
    gloss(ctx, w / 2 - 10, h / 2 - 18, 22, 10, 0.5)
    if not open_:
        _lock(ctx, w / 2 + 26, h / 2 + 24, 13)
    return surf


def make_carriage(w, h):
    """'map_tip.png': the pumpkin carriage that marks the newest level (anchor at its bottom)."""
    surf, ctx = surface(w, h)
    for x in (w * 0.28, w * 0.72):
        ctx.arc(x, h - 16, 14, 0, 2 * math.pi)
        ctx.set_source_rgba(0.35, 0.2, 0.05, 1)
        ctx.fill()
        ctx.arc(x, h - 16, 8, 0, 2 * math.pi)
        ctx.set_source_rgba(0.9, 0.75, 0.3, 1)
        ctx.fill()
    ctx.save()
    ctx.translate(w / 2, h * 0.5)
    ctx.scale(w * 0.42, h * 0.36)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    o = rgb("#ff8a1a")
    ctx.set_source(rgrad(w * 0.4, h * 0.4, 5, w * 0.5, lighter(o, 0.4), darker(o, 0.2)))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.45, 0.2, 0, 1)
    ctx.set_line_width(3)
    ctx.stroke()
    for dx in (-0.2, 0.0, 0.2):
        ctx.move_to(w / 2 + dx * w, h * 0.16)
        ctx.curve_to(w / 2 + dx * w * 1.8, h * 0.4, w / 2 + dx * w * 1.8, h * 0.6, w / 2 + dx * w, h * 0.84)
    ctx.set_source_rgba(0.6, 0.3, 0, 0.6)
    ctx.set_line_width(2)
    ctx.stroke()
    rounded_rect(ctx, w * 0.38, h * 0.36, w * 0.24, h * 0.22, 6)
    ctx.set_source_rgba(1, 0.95, 0.6, 1)
    ctx.fill()
    ctx.rectangle(w / 2 - 4, 6, 8, h * 0.14)
    ctx.set_source_rgba(*art.LEAF)
    ctx.fill()
    return surf


def make_spinner(w, h):
    surf, ctx = surface(w, h)
    for i in range(12):
        a = i * math.pi / 6
        ctx.arc(w / 2 + math.cos(a) * w * 0.36, h / 2 + math.sin(a) * h * 0.36, w * 0.07, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 0.15 + 0.85 * i / 11.0)
        ctx.fill()
    return surf


def make_checkbox(w, h):
    """'e.png': the empty check box of a booster slot."""
    surf, ctx = surface(w, h)
    rounded_rect(ctx, 3, 3, w - 6, h - 6, 8)
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.fill_preserve()
    ctx.set_source_rgba(0.4, 0.25, 0.1, 1)
    ctx.set_line_width(3)
    ctx.stroke()
    return surf


def make_tab(w, h, words, selected=False):
    surf, ctx = surface(w, h)
    c = rgb("#ff9a2a") if selected else rgb("#b07a4a")
    rounded_rect(ctx, 3, 3, w - 6, h + 20, 20)
    ctx.set_source(vgrad(0, h, lighter(c, 0.3), darker(c, 0.1)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*darker(c, 0.55))
    ctx.set_line_width(3)
    ctx.stroke()
    text(ctx, words, w / 2, h / 2 + 3, h * 0.45, max_w=w * 0.85,
         fill=(1, 1, 1, 1) if selected else (0.95, 0.9, 0.85, 1), outline=darker(c, 0.6))
    return surf


def make_bar_overlay(w, h):
    """'starStarStarStar.png': the frame laid over a star reward's progress bar."""
    surf, ctx = surface(w, h)
    rounded_rect(ctx, 3, 6, w - 6, h - 12, (h - 12) / 2)
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.set_line_width(4)
    ctx.stroke()
    for i in range(4):
        _star(ctx, w * (0.2 + 0.2 * i), h / 2, h * 0.28, rgb("#fff3a0"))
    return surf


def make_disc(w, h, color="#ff3b3b", ring=None, mark=None):
    surf, ctx = surface(w, h)
    r = min(w, h) / 2 - 2
    ctx.arc(w / 2, h / 2, r, 0, 2 * math.pi)
    c = col(color)
    ctx.set_source(vgrad(0, h, lighter(c, 0.35), darker(c, 0.15)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*(col(ring) if ring else (1, 1, 1, 0.9)))
    ctx.set_line_width(max(1.5, r * 0.12))
    ctx.stroke()
    if mark:
        text(ctx, mark, w / 2, h / 2, r * 1.3, shadow=False)
    return surf


def make_cell_mark(style):
    """Cell highlights: 'select' (an item's target), 'hint' (guide/hint cell), 'thief' (row
    the thief will raid next)."""
    s = 78
    surf, ctx = surface(s, s)
    if style == "select":
        rounded_rect(ctx, 3, 3, s - 6, s - 6, 12)
        ctx.set_source_rgba(1, 1, 0.6, 0.25)
        ctx.fill_preserve()
        ctx.set_source_rgba(1, 0.85, 0.1, 1)
        ctx.set_line_width(5)
        ctx.stroke()
    elif style == "hint":
        rounded_rect(ctx, 2, 2, s - 4, s - 4, 12)
        ctx.set_source(rgrad(s / 2, s / 2, 5, s * 0.6, (1, 1, 1, 0.55), (1, 1, 0.7, 0.15)))
        ctx.fill()
    else:
        rounded_rect(ctx, 2, 2, s - 4, s - 4, 10)
        ctx.set_source_rgba(0.9, 0.15, 0.15, 0.55)
        ctx.fill()
        _paw(ctx, s / 2, s / 2, 16, (0.4, 0.05, 0.05, 0.6))
    return surf


def make_help_page(w, h, topic):
    """Help page pictures: a small board showing the rule, with arrows and one line of text."""
    surf, ctx = surface(w, h)
    rounded_rect(ctx, 4, 4, w - 8, h - 8, 24)
    ctx.set_source_rgba(0.16, 0.22, 0.42, 0.9)
    ctx.fill()
    cell = 78
    ox, oy = (w - 5 * cell) / 2, 60

    def veg(r, c, k, g=1):
        art.draw_cell(ctx, ox + c * cell, oy + r * cell, cell)
        art.draw_vegetable(ctx, k, g, ox + c * cell + cell / 2, oy + r * cell + cell / 2, cell)

    def arrow(x, y, rot):
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(rot)
        _arrow(ctx, 0, 0, 22)
        ctx.restore()

    if topic == "pipei":
        for c, k in enumerate((0, 0, 1, 0, 2)):
            veg(1, c, k)
        for c, k in enumerate((3, 4, 0, 5, 3)):
            veg(2, c, k)
        arrow(ox + 2.5 * cell, oy + 1.5 * cell + 40, math.pi)
        words = "Swap two neighbours to line up\nthree of a kind."
    elif topic == "chengzhang":
        for c in range(3):
            veg(1, c, 2, 1)
        veg(1, 4, 2, 2)
        arrow(ox + 3.5 * cell, oy + 1.5 * cell, -math.pi / 2)
        for g in range(1, 7):
            art.draw_vegetable(ctx, 1, g, ox + (g - 1) * cell * 0.85 + 20, oy + 3.4 * cell, cell * 0.8)
        words = "Three merge into one that grows a grade.\nGrades go from 1 to 6."
    elif topic == "hanglie":
        for c in range(5):
            veg(1, c, 0 if c != 2 else 3)
        ctx.rectangle(ox, oy + 1.38 * cell, 5 * cell, 0.24 * cell)
        ctx.set_source_rgba(0.6, 0.95, 1, 0.8)
        ctx.fill()
        for r in range(4):
            veg(r, 2, 4)
        words = "Four in a line sweep a whole row\nor column up a grade."
    elif topic == "baoshi":
        veg(1, 2, 5, 6)
        for (r, c) in ((0, 1), (0, 2), (0, 3), (1, 1), (1, 3), (2, 1), (2, 2), (2, 3)):
            veg(r, c, (r + c) % 6, 2)
        ctx.arc(ox + 2.5 * cell, oy + 1.5 * cell, cell * 1.4, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 0.7, 0.2, 0.5)
        ctx.set_line_width(8)
        ctx.stroke()
        words = "A grade-6 vegetable is a bomb:\nit grows everything around it."
    elif topic == "lian5":
        for c in range(5):
            veg(1, c, 1)
        for c in range(5):
            veg(3, c, 1 if c % 2 == 0 else 4, 2)
        words = "Five in a row grows every vegetable\nof that kind on the board!"
    else:
        for c in range(5):
            veg(1, c, c % 6, 2 + c % 3)
        draw_thief(ctx, ox + 5 * cell + 20, oy + 1.6 * cell, 170, "steal", 0.3)
        art.draw_cell(ctx, ox, oy + 3 * cell, cell)
        words = "The thief steals grade 2+ vegetables\nfrom one row. Stun him with big moves!"
    text(ctx, words, w / 2, h - 95, 28, max_w=w * 0.9, max_h=130)
    return surf


def make_icon_grey(surf):
    """Greyed copy (an item with none left)."""
    ctx = cairo.Context(surf)
    ctx.set_operator(cairo.OPERATOR_HSL_SATURATION)
    ctx.set_source_rgba(0.5, 0.5, 0.5, 1)
    ctx.mask_surface(surf, 0, 0)
    return surf
