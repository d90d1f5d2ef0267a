"""Bitmap fonts (BMFont text format, one page) drawn with cairo's FreeType text, and the
TrueType copy. Every font covers printable ASCII (space .. '~'), so digits, letters and the
punctuation the game prints ("+", "-", "/", ":", "&", "x", ".", "%", "*") are all there."""
import math
import os
import shutil

import cairo

from draw import FONT_DIR, rgb, set_font, vgrad

CHARS = [chr(c) for c in range(32, 127)]


def write_bmfont(fnt_path, face="Sprout", size=40, fill=("#ffffff", "#ffe070"), outline="#5a2a00",
                 outline_w=None, bold=True, spacing=0, shadow=True):
    """Write <fnt_path> and its page PNG (same stem) and return both paths."""
    out_dir = os.path.dirname(fnt_path)
    stem = os.path.splitext(os.path.basename(fnt_path))[0]
    # "<stem>_0.png": a page name that no picture of the game uses, so a page found through
    # the search paths can never be mistaken for a caption of the same stem ("level.png")
    png_name = stem + "_0.png"
    ow = outline_w if outline_w is not None else max(2, int(round(size / 9.0)))
    pad = ow + 2
    probe = cairo.ImageSurface(cairo.FORMAT_ARGB32, 8, 8)
    pc = cairo.Context(probe)
    set_font(pc, size, bold)
    ascent, descent, _h, _mx, _my = pc.font_extents()
    base = int(math.ceil(ascent)) + pad
    line_h = int(math.ceil(ascent + descent)) + 2 * pad
    glyphs = []
    for ch in CHARS:
        e = pc.text_extents(ch)
        adv = int(round(e.x_advance)) + spacing
        if ch == " " or e.width == 0:
            glyphs.append((ch, 0, 0, 0, 0, adv, None))
            continue
        x0 = int(math.floor(e.x_bearing)) - pad
        y0 = int(math.floor(e.y_bearing)) - pad
        w = int(math.ceil(e.x_bearing + e.width)) + pad - x0 + (2 if shadow else 0)
        h = int(math.ceil(e.y_bearing + e.height)) + pad - y0 + (2 if shadow else 0)
        glyphs.append((ch, w, h, x0, y0, adv, e))
    # shelf packing into a square-ish page of a power-of-two width
    area = sum((g[1] + 2) * (g[2] + 2) for g in glyphs)
    page_w = 64
    while page_w * page_w < area * 1.3:
        page_w *= 2
    x = y = shelf = 0
    placed = []
    for g in glyphs:
        w, h = g[1], g[2]
        if x + w + 2 > page_w:
            x, y, shelf = 0, y + shelf + 2, 0
        placed.append((g, x + 1, y + 1))
        x += w + 2
        shelf = max(shelf, h)
    page_h = 64
    while page_h < y + shelf + 4:
        page_h *= 2
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, page_w, page_h)
    ctx = cairo.Context(surf)
    set_font(ctx, size, bold)
    c0, c1 = rgb(fill[0]), rgb(fill[1])
    oc = rgb(outline) if outline else None
    lines = []
    for (ch, w, h, x0, y0, adv, e), px, py in placed:
        if e is not None:
            ox, oy = px - x0, py - y0  # pen position (baseline origin) inside the page
            ctx.save()
            ctx.rectangle(px, py, w, h)
            ctx.clip()
            if shadow:
                ctx.move_to(ox + 2, oy + 2)
                ctx.text_path(ch)
                ctx.set_source_rgba(0, 0, 0, 0.45)
                if oc:
                    ctx.set_line_width(ow * 2)
                    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
                    ctx.stroke_preserve()
                ctx.fill()
            ctx.new_path()
            ctx.move_to(ox, oy)
            ctx.text_path(ch)
            if oc:
                ctx.set_source_rgba(*oc)
                ctx.set_line_width(ow * 2)
                ctx.set_line_join(cairo.LINE_JOIN_ROUND)
                ctx.stroke_preserve()
            ctx.set_source(vgrad(oy - size * 0.75, oy, c0, c1))
            ctx.fill()
            ctx.restore()
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
                     % (ord(ch), px if w else 0, py if w else 0, w, h, x0 if w else 0,
                        (base + y0) if w else 0, adv))
    os.makedirs(out_dir or ".", exist_ok=True)
    surf.write_to_png(os.path.join(out_dir, png_name))
    with open(fnt_path, "w", encoding="ascii", newline="\n") as f:
        f.write('info face="%s" size=%d bold=%d italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
                'padding=0,0,0,0 spacing=1,1\n' % (face, size, 1 if bold else 0))
        f.write("common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n"
                % (line_h, base, page_w, page_h))
        f.write('page id=0 file="%s"\n' % png_name)
        f.write("chars count=%d\n" % len(lines))
        for l in lines:
            f.write(l + "\n")
    return [fnt_path, os.path.join(out_dir, png_name)]


def copy_ttf(dest, src="DejaVuSans-Bold.ttf"):
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    shutil.copyfile(os.path.join(FONT_DIR, src), dest)
    return [dest]
