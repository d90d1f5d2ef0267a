"""Animated effect frames. Every numbered frame of a family differs (phase p = i / n grows),
so an animation visibly plays: beams swell and fade, bursts expand, shards fly out."""
import math

import cairo

import art
import ui
from draw import rgb, lighter, darker, surface, rounded_rect, star_path, rgrad, vgrad, text, Rand


def _burst(ctx, cx, cy, r, p, color, rays=10, seed=1):
    rr = Rand(seed)
    a = max(0.0, 1.0 - p) ** 0.7
    ctx.arc(cx, cy, r * (0.3 + 0.7 * p), 0, 2 * math.pi)
    ctx.set_source(rgrad(cx, cy, 0, r * (0.3 + 0.7 * p), (1, 1, 0.9, a), (color[0], color[1], color[2], 0)))
    ctx.fill()
    for i in range(rays):
        ang = i * 2 * math.pi / rays + rr.uniform(-0.2, 0.2)
        d0 = r * (0.15 + 0.6 * p)
        d1 = d0 + r * 0.3 * (1 - p * 0.5)
        ctx.move_to(cx + d0 * math.cos(ang), cy + d0 * math.sin(ang))
        ctx.line_to(cx + d1 * math.cos(ang), cy + d1 * math.sin(ang))
    ctx.set_source_rgba(color[0], color[1], color[2], a)
    ctx.set_line_width(max(1.5, r * 0.07 * (1 - p * 0.6)))
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()


def _sparkles(ctx, cx, cy, r, p, color, n=8, seed=3):
    rr = Rand(seed)
    for i in range(n):
        ang = rr.uniform(0, 2 * math.pi)
        d = r * rr.uniform(0.2, 1.0) * (0.3 + 0.7 * p)
        s = r * 0.12 * (1 - p * 0.7) * rr.uniform(0.6, 1.2)
        star_path(ctx, cx + d * math.cos(ang), cy + d * math.sin(ang), s, s * 0.35, 4, p * 2)
        ctx.set_source_rgba(color[0], color[1], color[2], max(0.0, 1 - p * 0.8))
        ctx.fill()


def line_eff(i, n=6):
    """Beam of a row/column effect: 60 wide, 780 tall (ten cells); anchored at its bottom."""
    p = (i - 1) / float(n - 1)
    w, h = 64, 780
    surf, ctx = surface(w, h)
    width = w * (0.35 + 0.6 * math.sin(p * math.pi * 0.9 + 0.1))
    alpha = 1.0 if p < 0.7 else 1.0 - (p - 0.7) / 0.35
    reach = h * min(1.0, 0.35 + p * 1.3)
    g = cairo.LinearGradient(0, 0, w, 0)
    g.add_color_stop_rgba(0, 0.3, 0.8, 1, 0)
    g.add_color_stop_rgba(0.5 - width / (2 * w), 0.3, 0.8, 1, 0.6 * alpha)
    g.add_color_stop_rgba(0.5, 1, 1, 1, alpha)
    g.add_color_stop_rgba(0.5 + width / (2 * w), 0.3, 0.8, 1, 0.6 * alpha)
    g.add_color_stop_rgba(1, 0.3, 0.8, 1, 0)
    ctx.rectangle(0, h - reach, w, reach)
    ctx.set_source(g)
    ctx.fill()
    rr = Rand(i)
    for k in range(12):
        y = h - rr.uniform(0, reach)
        ctx.arc(w / 2 + rr.uniform(-width / 2, width / 2), y, rr.uniform(1.5, 3.5), 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, alpha)
        ctx.fill()
    return surf


def edge_eff(i, n=3):
    p = (i - 1) / float(n)
    surf, ctx = surface(96, 96)
    _burst(ctx, 48, 48, 46, p + 0.15, rgb("#7fdcff"), 8, i)
    return surf


def circle_eff(i, n=6):
    p = (i - 1) / float(n - 1)
    surf, ctx = surface(220, 220)
    r = 30 + 75 * p
    a = 1.0 - p * 0.85
    ctx.arc(110, 110, r, 0, 2 * math.pi)
    ctx.set_source_rgba(0.6, 0.9, 1, a)
    ctx.set_line_width(14 * (1 - p) + 3)
    ctx.stroke()
    ctx.arc(110, 110, r * 0.7, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, a * 0.8)
    ctx.set_line_width(5 * (1 - p) + 1)
    ctx.stroke()
    _sparkles(ctx, 110, 110, r * 1.05, p, (1, 1, 0.8), 10, 5)
    return surf


def remove_eff(i, n=6):
    """The explosion of a grade-6 bomb: fireball, smoke ring, flying bits."""
    p = (i - 1) / float(n - 1)
    surf, ctx = surface(200, 200)
    r = 30 + 65 * p
    ctx.arc(100, 100, r, 0, 2 * math.pi)
    ctx.set_source(rgrad(100, 100, 0, r, (1, 1, 0.8, 1 - p * 0.6), (1, 0.35, 0.05, 0.0)))
    ctx.fill()
    ctx.arc(100, 100, r * 0.95, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 0.6, 0.1, max(0, 0.9 - p))
    ctx.set_line_width(8 * (1 - p) + 2)
    ctx.stroke()
    _burst(ctx, 100, 100, 95, p, rgb("#ffb22a"), 14, 11)
    _sparkles(ctx, 100, 100, 95, p, (1, 0.95, 0.6), 12, 13)
    return surf


def moteor(kind):
    """A meteor of a kind: a bright head at the bottom (anchor 0.5, 0) and a tail going up."""
    w, h = 44, 130
    surf, ctx = surface(w, h)
    c = art.KIND_COLORS[kind]
    ctx.move_to(w / 2 - 16, h - 22)
    ctx.curve_to(w / 2 - 10, h * 0.4, w / 2 - 3, h * 0.15, w / 2, 0)
    ctx.curve_to(w / 2 + 3, h * 0.15, w / 2 + 10, h * 0.4, w / 2 + 16, h - 22)
    ctx.close_path()
    ctx.set_source(vgrad(0, h, (c[0], c[1], c[2], 0), (c[0], c[1], c[2], 0.9)))
    ctx.fill()
    ctx.arc(w / 2, h - 20, 17, 0, 2 * math.pi)
    ctx.set_source(rgrad(w / 2, h - 20, 0, 17, (1, 1, 1, 1), (c[0], c[1], c[2], 0.9)))
    ctx.fill()
    star_path(ctx, w / 2, h - 20, 12, 5, 4)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()
    return surf


def moteor_eff(i, n=5):
    p = (i - 1) / float(n - 1)
    surf, ctx = surface(110, 110)
    _burst(ctx, 55, 55, 52, p, rgb("#ffe66a"), 8, 21 + i)
    _sparkles(ctx, 55, 55, 52, p, (1, 1, 1), 8, 22)
    return surf


def stone_eff(i, n=5):
    """Stone chips flying off a hit stone."""
    p = (i - 1) / float(n - 1)
    surf, ctx = surface(120, 120)
    rr = Rand(31)
    ctx.arc(60, 60, 20 + 30 * p, 0, 2 * math.pi)
    ctx.set_source_rgba(0.85, 0.85, 0.8, 0.5 * (1 - p))
    ctx.fill()
    for k in range(9):
        ang = rr.uniform(0, 2 * math.pi)
        d = 10 + 48 * p * rr.uniform(0.6, 1.0)
        x, y = 60 + d * math.cos(ang), 60 + d * math.sin(ang) + 20 * p * p
        s = rr.uniform(5, 10) * (1 - 0.4 * p)
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(ang + p * 3)
        ctx.move_to(-s, -s * 0.6)
        ctx.line_to(s * 0.8, -s)
        ctx.line_to(s, s * 0.7)
        ctx.line_to(-s * 0.5, s)
        ctx.close_path()
        ctx.restore()
        ctx.set_source_rgba(0.55, 0.55, 0.6, 1 - p * 0.6)
        ctx.fill_preserve()
        ctx.set_source_rgba(0.2, 0.2, 0.25, 1 - p * 0.6)
        ctx.set_line_width(1.2)
        ctx.stroke()
    return surf


def ice_eff(i, n=4):
    p = (i - 1) / float(n - 1)
    surf, ctx = surface(120, 120)
    rr = Rand(41)
    for k in range(10):
        ang = rr.uniform(0, 2 * math.pi)
        d = 8 + 50 * p * rr.uniform(0.5, 1.0)
        x, y = 60 + d * math.cos(ang), 60 + d * math.sin(ang)
        s = rr.uniform(6, 12) * (1 - 0.3 * p)
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(ang)
        ctx.move_to(0, -s)
        ctx.line_to(s * 0.4, 0)
        ctx.line_to(0, s)
        ctx.line_to(-s * 0.4, 0)
        ctx.close_path()
        ctx.restore()
        ctx.set_source_rgba(0.8, 0.95, 1, 1 - p * 0.7)
        ctx.fill_preserve()
        ctx.set_source_rgba(0.3, 0.6, 0.9, 1 - p * 0.7)
        ctx.set_line_width(1.2)
        ctx.stroke()
    _sparkles(ctx, 60, 60, 55, p, (1, 1, 1), 6, 43)
    return surf


def chain_eff(i, n=5):
    p = (i - 1) / float(n - 1)
    surf, ctx = surface(110, 110)
    rr = Rand(51)
    for k in range(6):
        ang = k * math.pi / 3 + 0.3
        d = 12 + 40 * p
        x, y = 55 + d * math.cos(ang), 55 + d * math.sin(ang) + 15 * p * p
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(ang + p * 4 * (1 if k % 2 else -1))
        ctx.scale(1, 0.55)
        ctx.arc(0, 0, 9, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(0.75, 0.78, 0.85, 1 - p * 0.7)
        ctx.set_line_width(3.5)
        ctx.stroke()
    _burst(ctx, 55, 55, 45, p, rgb("#ffe9a0"), 6, 52 + rr.randint(0, 3))
    return surf


def game_star_eff(i, n=10):
    p = (i - 1) / float(n - 1)
    surf, ctx = surface(140, 140)
    ui._star(ctx, 70, 70, 22 + 14 * math.sin(p * math.pi), rgb("#fff27a"))
    ctx.arc(70, 70, 20 + 45 * p, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 0.95, 0.5, max(0, 0.8 - p))
    ctx.set_line_width(5)
    ctx.stroke()
    _sparkles(ctx, 70, 70, 68, p, (1, 1, 0.7), 10, 61)
    return surf


def color_quan_eff(i, n=6):
    """The rotating rainbow ring of a bomb chain."""
    surf, ctx = surface(190, 190)
    rot = (i - 1) * 2 * math.pi / (n * 2)
    for k in range(12):
        a0 = rot + k * 2 * math.pi / 12
        ctx.arc(95, 95, 80, a0, a0 + 2 * math.pi / 12 + 0.02)
        c = art.KIND_COLORS[k % 6]
        ctx.set_source_rgba(c[0], c[1], c[2], 0.95)
        ctx.set_line_width(14)
        ctx.stroke()
    for k in range(6):
        a = rot * 2 + k * math.pi / 3
        star_path(ctx, 95 + 80 * math.cos(a), 95 + 80 * math.sin(a), 10, 4, 4)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
    return surf


def color_eff(i, n=3):
    p = (i - 1) / float(n)
    surf, ctx = surface(150, 150)
    ctx.arc(75, 75, 60, 0, 2 * math.pi)
    ctx.set_source(rgrad(75, 75, 0, 60, (1, 1, 1, 0.8 - 0.25 * p), (1, 0.8, 1, 0)))
    ctx.fill()
    _sparkles(ctx, 75, 75, 60, 0.3 + p * 0.5, (1, 1, 0.8), 8, 71 + i)
    return surf


def color_jewel(k):
    """The chain jewel: grows and shines more with every bomb of a chain (5..11)."""
    surf, ctx = surface(120, 120)
    t = (k - 2) / 9.0
    c = art.KIND_COLORS[k % 6]
    if k >= 11:
        ctx.arc(60, 60, 56, 0, 2 * math.pi)
        ctx.set_source(rgrad(60, 60, 10, 56, (1, 1, 0.8, 0.9), (1, 0.8, 0.2, 0)))
        ctx.fill()
    ui._gem(ctx, 60, 62, 26 + 24 * t, c)
    text(ctx, "x%d" % (k - 1), 60, 100, 22, fill=(1, 1, 1, 1), outline=(0.2, 0.1, 0.3, 1))
    return surf


def chen(k):
    """Chain multiplier shown at an exploding bomb: 'x2', 'x3' ..."""
    surf, ctx = surface(130, 80)
    text(ctx, "x%d" % k, 65, 40, 58, grad=(rgb("#fff6a0"), rgb("#ff6a1a")), outline=rgb("#5a1a00"), outline_w=7)
    return surf


def game_eff_c(i, n=5):
    p = (i - 1) / float(n - 1)
    surf, ctx = surface(90, 90)
    rounded_rect(ctx, 45 - 38 * (0.6 + 0.4 * p), 45 - 38 * (0.6 + 0.4 * p), 76 * (0.6 + 0.4 * p),
                 76 * (0.6 + 0.4 * p), 10)
    ctx.set_source_rgba(1, 1, 0.7, 0.85 * (1 - p))
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 0.85, 0.2, 1 - p * 0.7)
    ctx.set_line_width(4)
    ctx.stroke()
    _sparkles(ctx, 45, 45, 42, p, (1, 1, 1), 6, 81)
    return surf


def huo_eff(i, n=4):
    """Flickering golden fire ring around a grade-6 vegetable (drawn over it, hollow)."""
    surf, ctx = surface(96, 96)
    rr = Rand(90 + i)
    for k in range(14):
        a = k * 2 * math.pi / 14 + i * 0.2
        r0 = 36
        h = rr.uniform(6, 13)
        x, y = 48 + r0 * math.cos(a), 48 + r0 * math.sin(a)
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(a + math.pi / 2)
        ctx.move_to(-4, 0)
        ctx.curve_to(-3, -h * 0.6, 0, -h, 0, -h)
        ctx.curve_to(0, -h, 3, -h * 0.6, 4, 0)
        ctx.close_path()
        ctx.restore()
        ctx.set_source_rgba(1, 0.55 + 0.3 * rr.uniform(), 0.1, 0.75)
        ctx.fill()
    ctx.arc(48, 48, 37, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 0.8, 0.2, 0.6)
    ctx.set_line_width(3)
    ctx.stroke()
    return surf


def pepper_eff(kind):
    """Grade-6 glow in the kind's colour, hollow so the vegetable stays visible."""
    surf, ctx = surface(96, 96)
    c = art.KIND_COLORS[kind]
    ctx.arc(48, 48, 46, 0, 2 * math.pi)
    g = cairo.RadialGradient(48, 48, 30, 48, 48, 46)
    g.add_color_stop_rgba(0, c[0], c[1], c[2], 0)
    g.add_color_stop_rgba(0.5, lighter(c, 0.5)[0], lighter(c, 0.5)[1], lighter(c, 0.5)[2], 0.7)
    g.add_color_stop_rgba(1, c[0], c[1], c[2], 0)
    ctx.set_source(g)
    ctx.fill()
    return surf


def pepper_star(i, n=6):
    surf, ctx = surface(96, 96)
    pts = [(18, 20), (78, 16), (82, 70), (14, 76), (50, 8), (88, 44)]
    for k, (x, y) in enumerate(pts):
        ph = ((i - 1) / float(n) + k / 6.0) % 1.0
        s = 7 * math.sin(ph * math.pi)
        if s > 0.5:
            star_path(ctx, x, y, s, s * 0.3, 4)
            ctx.set_source_rgba(1, 1, 0.85, 0.95)
            ctx.fill()
    return surf


def bo(i, n=13):
    """The jar closing over the collected vegetables: lid lands, jar glows, stars pop."""
    p = (i - 1) / float(n - 1)
    surf, ctx = surface(120, 120)
    ctx.arc(60, 66, 50, 0, 2 * math.pi)
    ctx.set_source(rgrad(60, 66, 5, 50, (1, 1, 0.7, 0.8 * math.sin(p * math.pi)), (1, 0.9, 0.3, 0)))
    ctx.fill()
    ctx.save()
    ctx.translate(60, 66 - 8 * math.sin(p * math.pi * 3) * (1 - p))
    ui._jar(ctx, 0, 0, 38)
    ctx.restore()
    _sparkles(ctx, 60, 60, 58, p, (1, 1, 0.6), 8, 101)
    return surf


def bomb_eff(i, n=5):
    p = (i - 1) / float(n - 1)
    surf, ctx = surface(170, 170)
    r = 25 + 55 * p
    ctx.arc(85, 85, r, 0, 2 * math.pi)
    ctx.set_source(rgrad(85, 85, 0, r, (1, 1, 0.7, 1 - p * 0.5), (1, 0.3, 0, 0)))
    ctx.fill()
    rr = Rand(111)
    for k in range(7):
        a = rr.uniform(0, 2 * math.pi)
        d = r * 0.8
        ctx.arc(85 + d * math.cos(a), 85 + d * math.sin(a), 10 + 14 * p, 0, 2 * math.pi)
        ctx.set_source_rgba(0.45, 0.4, 0.4, 0.6 * p * (1.2 - p))
        ctx.fill()
    _burst(ctx, 85, 85, 80, p, rgb("#ff8a1a"), 12, 112)
    return surf


def baoshi_bao(i, n=8):
    """The gem that drives the thief away: it glows brighter, then flashes."""
    p = (i - 1) / float(n - 1)
    surf, ctx = surface(110, 110)
    ctx.arc(55, 55, 50, 0, 2 * math.pi)
    ctx.set_source(rgrad(55, 55, 5, 50, (1, 1, 1, 0.3 + 0.6 * p), (0.4, 0.8, 1, 0)))
    ctx.fill()
    ctx.save()
    ctx.translate(55, 55)
    ctx.rotate(p * math.pi / 3)
    ui._gem(ctx, 0, 0, 26 + 6 * math.sin(p * math.pi * 2), rgb("#ff4ad0"))
    ctx.restore()
    _sparkles(ctx, 55, 55, 52, p, (1, 0.9, 1), 8, 121)
    return surf


def ren_bao(i, n=3):
    p = (i - 1) / float(n)
    surf, ctx = surface(150, 150)
    _burst(ctx, 75, 75, 72, p + 0.2, rgb("#ff7ae0"), 12, 131)
    _sparkles(ctx, 75, 75, 72, p + 0.2, (1, 1, 0.7), 12, 132)
    return surf


def paw(i, n=3):
    """The thief's paw marker at the board's edge, waving."""
    surf, ctx = surface(80, 80)
    ctx.save()
    ctx.translate(40, 40)
    ctx.rotate((i - 2) * 0.25)
    ui._paw(ctx, 0, 0, 30)
    ctx.restore()
    return surf


def xx(i, n=6):
    p = (i - 1) / float(n - 1)
    surf, ctx = surface(160, 160)
    _sparkles(ctx, 80, 80, 76, p, (1, 0.95, 0.5), 12, 141)
    _burst(ctx, 80, 80, 60, p, rgb("#fff0a0"), 8, 142)
    return surf


def caihong(i, n=5):
    """The rainbow over the win celebration, drawn in as i grows."""
    p = i / float(n)
    w, h = 520, 280
    surf, ctx = surface(w, h)
    colors = ["#ff4a4a", "#ff9a2a", "#ffe03a", "#5ad04a", "#3aa0ff", "#8a5ae0"]
    for k, c in enumerate(colors):
        r = 240 - k * 18
        ctx.arc(w / 2, h - 10, r, math.pi, math.pi + math.pi * p)
        cc = rgb(c)
        ctx.set_source_rgba(cc[0], cc[1], cc[2], 0.9)
        ctx.set_line_width(18)
        ctx.stroke()
    for k in range(int(3 + p * 6)):
        rr = Rand(150 + k)
        ui._cloud(ctx, rr.uniform(40, w - 40), rr.uniform(h * 0.6, h - 20), rr.uniform(14, 24), 0.9)
    return surf


def form_tile(units):
    """One cell of a shape picture (tiles 33 apart): the kind's vegetable, 7 = any kind."""
    surf, ctx = surface(32, 32)
    rounded_rect(ctx, 1, 1, 30, 30, 7)
    if units == 7:
        g = cairo.LinearGradient(0, 0, 32, 32)
        for k, c in enumerate(art.KIND_COLORS):
            g.add_color_stop_rgba(k / 5.0, *c)
        ctx.set_source(g)
        ctx.fill_preserve()
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.set_line_width(2)
        ctx.stroke()
        star_path(ctx, 16, 16, 9, 4, 5)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
    else:
        k = max(0, min(5, units))
        c = art.KIND_COLORS[k]
        ctx.set_source(vgrad(0, 32, lighter(c, 0.5), lighter(c, 0.1)))
        ctx.fill_preserve()
        ctx.set_source_rgba(*darker(c, 0.5))
        ctx.set_line_width(2)
        ctx.stroke()
        art.draw_vegetable(ctx, k, 1, 16, 17, 38, halo=False, pips=False)
    return surf


def form_corner(which):
    """Corner brackets of a completed shape: LeftUp, RightUp, LeftDown, RightDown."""
    surf, ctx = surface(34, 34)
    ctx.save()
    ctx.translate(17, 17)
    rot = {"LeftUp": 0, "RightUp": math.pi / 2, "RightDown": math.pi, "LeftDown": -math.pi / 2}[which]
    ctx.rotate(rot)
    ctx.move_to(-12, 12)
    ctx.line_to(-12, -12)
    ctx.line_to(12, -12)
    ctx.restore()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(0.5, 0.25, 0, 1)
    ctx.set_line_width(9)
    ctx.stroke_preserve()
    ctx.set_source_rgba(1, 0.85, 0.2, 1)
    ctx.set_line_width(5)
    ctx.stroke()
    return surf


def help_corner(which):
    """Guide corner hands: a white glove finger pointing into the cell group."""
    surf, ctx = surface(54, 54)
    ctx.save()
    ctx.translate(27, 27)
    rot = {"LeftTop": 0, "RightTop": math.pi / 2, "RightDown": math.pi, "LeftDown": -math.pi / 2}[which]
    ctx.rotate(rot)
    ctx.move_to(-18, 14)
    ctx.line_to(-18, -18)
    ctx.line_to(14, -18)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(0.2, 0.1, 0.4, 1)
    ctx.set_line_width(11)
    ctx.stroke_preserve()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.set_line_width(7)
    ctx.stroke()
    ctx.arc(-18, -18, 7, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 0.8, 0.2, 1)
    ctx.fill()
    ctx.restore()
    return surf


def game_tip(n):
    """Guide pictures laid under the lifted cells: 1 a line of three, 2 a swap pair with
    arrows, 3 a line of four, 4 a T/L area (3 × 3), 5 a line of five (the guide's markers
    16k, 18k and 17k place pictures 3, 4 and 5)."""
    cells = {1: (3, 1), 2: (2, 1), 3: (4, 1), 4: (3, 3), 5: (5, 1)}[n]
    w, h = cells[0] * 78 + 12, cells[1] * 78 + 12
    surf, ctx = surface(w, h)
    rounded_rect(ctx, 3, 3, w - 6, h - 6, 16)
    ctx.set_source_rgba(1, 1, 0.75, 0.35)
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 0.85, 0.15, 1)
    ctx.set_line_width(5)
    ctx.set_dash([14, 8])
    ctx.stroke()
    ctx.set_dash([])
    if n == 2:
        for sx in (-1, 1):
            ctx.save()
            ctx.translate(w / 2 + sx * 12, h / 2)
            ctx.rotate(sx * math.pi / 2)
            ui._arrow(ctx, 0, 0, 14)
            ctx.restore()
    return surf
