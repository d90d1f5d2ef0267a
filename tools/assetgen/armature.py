"""Skeletal-animation stand-ins: each armature is a sheet of drawn frames plus an
.ExportJson naming its animations in the order the game plays them by index, with the
names it plays by name.

  lajiao       the friendly pepper: 0 stand (loop), 1 jump (after a swap), 2 eat,
               3 kufenduan1 (starts to cry), 4 kufenduan2 (cries, loop),
               5 kufenduan3 (cheers up again), 6 wave, 7 celebrate (a won level)
  huaijuese    the thief: 0 stand (loop), 1 steal, 2 lose (a won thief level), 3 dizzy (loop)
  tuishou      the thief's sweeping paw across a row: 0 push
  NewAnimation the pointing hand of the guides: 0 tap, 1 point (loop)
  chuizi       the hammer item: 0 smash (0.5 s)
  leveldh      the glow on the current level of the map: 0 glow (loop)
"""
import json
import math
import os

import cairo

import ui
from atlas import write_atlas
from draw import surface, rgrad, star_path

ARMATURES = {
    "lajiao": {"size": (170, 190), "anims": [
        ("stand", 8, True), ("jump", 8, False), ("eat", 8, False), ("kufenduan1", 6, False),
        ("kufenduan2", 6, True), ("kufenduan3", 6, False), ("wave", 8, True), ("celebrate", 10, False)]},
    "huaijuese": {"size": (180, 200), "anims": [
        ("stand", 8, True), ("steal", 8, False), ("lose", 8, False), ("dizzy", 8, True)]},
    "tuishou": {"size": (240, 130), "anims": [("push", 6, False)]},
    "NewAnimation": {"size": (130, 130), "anims": [("tap", 6, False), ("point", 8, True)]},
    "chuizi": {"size": (170, 170), "anims": [("smash", 6, False)]},
    "leveldh": {"size": (170, 170), "anims": [("glow", 8, True)]},
}

PEPPER_POSES = {"stand": "stand", "jump": "cheer", "eat": "eat", "kufenduan1": "surprised",
                "kufenduan2": "cry", "kufenduan3": "recover", "wave": "wave", "celebrate": "celebrate"}
THIEF_POSES = {"stand": "stand", "steal": "steal", "lose": "lose", "dizzy": "dizzy"}


def _glove(ctx, x, y, s, angle=0.0):
    """A white glove whose index finger points along +y (down on screen) after `angle`."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    ctx.set_line_width(s * 0.05)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    # finger
    ctx.move_to(-s * 0.08, 0)
    ctx.line_to(-s * 0.08, s * 0.42)
    ctx.arc(0, s * 0.42, s * 0.08, math.pi, 0)
    ctx.line_to(s * 0.08, 0)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill_preserve()
    ctx.set_source_rgba(0.15, 0.1, 0.3, 1)
    ctx.stroke()
    # palm with folded fingers
    ctx.save()
    ctx.translate(s * 0.05, -s * 0.1)
    ctx.scale(s * 0.22, s * 0.18)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill_preserve()
    ctx.set_source_rgba(0.15, 0.1, 0.3, 1)
    ctx.stroke()
    ctx.rectangle(-s * 0.1, -s * 0.42, s * 0.3, s * 0.16)
    ctx.set_source_rgba(0.9, 0.25, 0.25, 1)
    ctx.fill_preserve()
    ctx.set_source_rgba(0.15, 0.1, 0.3, 1)
    ctx.stroke()
    ctx.restore()


def draw_frame(name, anim, i, n, w, h):
    surf, ctx = surface(w, h)
    t = i / float(n)
    if name == "lajiao":
        ui.draw_pepper_char(ctx, w / 2, h * 0.52, min(w, h) * 0.74, PEPPER_POSES[anim], t)
    elif name == "huaijuese":
        ui.draw_thief(ctx, w * 0.45, h * 0.6, min(w, h) * 0.74, THIEF_POSES[anim], t)
    elif name == "tuishou":
        # a paw sweeping from right to left with motion lines
        x = w * (0.85 - 0.7 * t)
        for k in range(4):
            ctx.move_to(x + 30 + k * 10, h * 0.3 + k * 18)
            ctx.line_to(x + 80 + k * 20, h * 0.3 + k * 18)
        ctx.set_source_rgba(1, 1, 1, 0.8 * (1 - t * 0.5))
        ctx.set_line_width(4)
        ctx.stroke()
        ctx.save()
        ctx.translate(x, h / 2)
        ctx.rotate(-math.pi / 2 + 0.3 * math.sin(t * math.pi * 2))
        ui._paw(ctx, 0, 0, 42)
        ctx.restore()
    elif name == "NewAnimation":
        if anim == "tap":
            off = 14 * math.sin(t * math.pi)
            scale = 1.0 - 0.1 * math.sin(t * math.pi)
        else:
            off = 12 * math.sin(t * 2 * math.pi)
            scale = 1.0
        if anim == "tap" and t > 0.4:
            ctx.arc(w * 0.5, h * 0.86, 10 + 25 * (t - 0.4), 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 0.6, 0.9 * (1 - t))
            ctx.set_line_width(4)
            ctx.stroke()
        _glove(ctx, w * 0.5, h * 0.32 + off, min(w, h) * 0.95 * scale)
    elif name == "chuizi":
        # hammer raised (-70°) and swinging down onto the cell, impact on the last frames
        ang = -1.2 + 1.6 * min(1.0, t * 1.6)
        ctx.save()
        ctx.translate(w * 0.62, h * 0.78)
        ctx.rotate(ang)
        ui._hammer(ctx, 0, -h * 0.28, h * 0.32)
        ctx.restore()
        if t > 0.5:
            p = (t - 0.5) * 2
            star_path(ctx, w * 0.35, h * 0.78, 20 + 30 * p, 8 + 10 * p, 8)
            ctx.set_source_rgba(1, 0.9, 0.3, 1 - p * 0.6)
            ctx.fill()
    elif name == "leveldh":
        p = 0.5 + 0.5 * math.sin(t * 2 * math.pi)
        cx, cy = w / 2, h / 2
        ctx.arc(cx, cy, 80, 0, 2 * math.pi)
        ctx.set_source(rgrad(cx, cy, 20, 80, (1, 1, 0.7, 0.5 + 0.4 * p), (1, 0.8, 0.2, 0)))
        ctx.fill()
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(t * math.pi / 4)
        for k in range(8):
            ctx.rotate(math.pi / 4)
            ctx.move_to(0, -36)
            ctx.line_to(-7, -78)
            ctx.line_to(7, -78)
            ctx.close_path()
        ctx.restore()
        ctx.set_source_rgba(1, 0.95, 0.5, 0.35 + 0.3 * p)
        ctx.fill()
    return surf


def write_armature(folder, name):
    arm = ARMATURES[name]
    w, h = arm["size"]
    frames = []
    anims = []
    for anim, n, loop in arm["anims"]:
        names = []
        for i in range(n):
            fname = "%s_%s_%02d.png" % (name, anim, i)
            frames.append((fname, draw_frame(name, anim, i, n, w, h)))
            names.append(fname)
        anims.append({"name": anim, "frames": names, "fps": 12, "loop": loop})
    os.makedirs(folder, exist_ok=True)
    out = write_atlas(os.path.join(folder, name + "0.png"), os.path.join(folder, name + "0.plist"), frames)
    doc = {"name": name, "sheets": [name + "0.plist"], "size": [w, h], "anchor": [0.5, 0.5],
           "animations": anims}
    p = os.path.join(folder, name + ".ExportJson")
    with open(p, "w", encoding="utf-8", newline="\n") as f:
        json.dump(doc, f, indent=1, sort_keys=False)
        f.write("\n")
    out.append(p)
    return out
