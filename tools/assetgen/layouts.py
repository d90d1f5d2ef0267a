"""Editor layouts ("csb/DailyLayer.csb", "csb/SuperSell.csb"): JSON text despite the
extension, {"root": node}. Positions are in the parent's space (origin bottom left, y up),
design width 800. The pictures they use are drawn here under csb/res/."""
import json
import os

import ui
from draw import save_png

DAILY_REWARDS = [("daily_jingbi.png", "10"), ("daily_jingbi.png", "20"), ("daily_chuizi.png", "1"),
                 ("daily_pingzi.png", "1"), ("daily_shengming.png", "1"), ("daily_jingbi.png", "50"),
                 (None, None)]


def node(type_, name, pos, size=(0, 0), anchor=(0.5, 0.5), tag=-1, children=None, **extra):
    n = {"type": type_, "name": name, "tag": tag, "position": [pos[0], pos[1]], "anchor": [anchor[0], anchor[1]],
         "scale": 1.0, "visible": True, "opacity": 255, "zorder": 0, "children": children or []}
    if size[0] or size[1]:
        n["size"] = [size[0], size[1]]  # texts size themselves
    n.update(extra)
    return n


def sprite(name, image, pos, size, **kw):
    return node("Sprite", name, pos, size, image=image, **kw)


def label(name, text, pos, size=30, color=(255, 255, 255), **kw):
    return node("Text", name, pos, (0, 0), font="w9_BG.ttf", fontSize=size, text=text, color=list(color), **kw)


def daily_layout():
    cells = []
    cw, ch = 190, 220
    xs = [400 - 210, 400, 400 + 210]
    for d in range(1, 8):
        if d <= 6:
            x, y = xs[(d - 1) % 3], 830 - ((d - 1) // 3) * 240
            size, img = (cw, ch), "csb/res/daily_cell.png"
        else:
            x, y, size, img = 400, 350, (610, ch), "csb/res/daily_cell7.png"
        kids = [label("day_title", "Day %d" % d, (size[0] / 2, size[1] - 28), 26, (255, 250, 230))]
        icon, amount = DAILY_REWARDS[d - 1]
        if icon:
            kids.append(sprite("day_icon", icon, (size[0] / 2, size[1] / 2 - 4), (112, 112)))
            kids.append(label("day_amount", "x" + amount, (size[0] / 2, 28), 26, (255, 230, 120)))
        else:
            for i, (ic, am) in enumerate((("daily_jingbi.png", "x20"), ("daily_mofaban.png", "x1"),
                                          ("daily_huoba.png", "x1"))):
                kids.append(sprite("day_icon%d" % (i + 1), ic, (size[0] / 2 + (i - 1) * 170, size[1] / 2 - 4),
                                   (112, 112)))
                kids.append(label("day_amount%d" % (i + 1), am, (size[0] / 2 + (i - 1) * 170, 28), 26,
                                  (255, 230, 120)))
        claimed = "csb/res/daily_claimed.png" if d <= 6 else "csb/res/daily_claimed7.png"
        kids.append(sprite("daily_hui", claimed, (size[0] / 2, size[1] / 2), size, zorder=5))
        cells.append(node("ImageView", "daily_day%d" % d, (x, y), size, tag=d, image=img, children=kids))
    root = node("Node", "DailyLayer", (0, 0), (800, 1280), anchor=(0, 0), children=[
        sprite("daily_bg", "csb/res/daily_panel.png", (400, 660), (720, 1000)),
        label("daily_title", "Daily Reward", (400, 1105), 44, (255, 240, 200)),
        label("daily_hint", "Come back every day for a bigger reward!", (400, 1045), 24, (90, 50, 20)),
    ] + cells + [
        node("Button", "Button_1", (400, 185), (320, 100), normal="csb/res/daily_video.png",
             pressed="csb/res/daily_video_p.png", disabled="csb/res/daily_video_d.png"),
    ])
    return {"root": root}


def supersell_layout():
    root = node("Node", "SuperSell", (0, 0), (800, 1280), anchor=(0, 0), children=[
        sprite("supersell_bg", "csb/res/supersell_panel.png", (400, 700), (640, 760), children=[
            label("supersell_title", "Starter Pack", (320, 690), 48, (255, 245, 200)),
            label("supersell_once", "One time only!", (320, 630), 28, (255, 230, 120)),
            sprite("supersell_coin", "super_coin.png", (200, 430), (130, 120)),
            sprite("supersell_potion", "super_yaoping.png", (440, 430), (120, 120)),
            label("supersell_coin_amount", "100 Gold", (200, 330), 30),
            label("supersell_potion_amount", "1 Potion", (440, 330), 30),
        ]),
        node("Button", "Button_1", (400, 400), (300, 104), normal="csb/res/supersell_buy.png",
             pressed="csb/res/supersell_buy_p.png", disabled="csb/res/supersell_buy_p.png"),
        node("Button", "Button_2", (690, 1050), (72, 72), normal="btn/cancel01.png", pressed="btn/cancel01.png",
             disabled="btn/cancel01.png"),
    ])
    return {"root": root}


RES = {
    "csb/res/daily_panel.png": lambda: ui.make_panel(720, 1000, "#fbe3b0", "#8a4a1a", ribbon="#e9542a"),
    "csb/res/daily_cell.png": lambda: ui.make_panel(190, 220, "#f39a1e", "#7a3a0a", radius=26),
    "csb/res/daily_cell7.png": lambda: ui.make_panel(610, 220, "#e9542a", "#7a1a0a", radius=26),
    "csb/res/daily_claimed.png": lambda: _claimed(190, 220),
    "csb/res/daily_claimed7.png": lambda: _claimed(610, 220),
    "csb/res/daily_video.png": lambda: ui.make_button(320, 100, "teal", "+5 Gold", "video"),
    "csb/res/daily_video_p.png": lambda: ui.make_button(320, 100, "teal", "+5 Gold", "video", pressed=True),
    "csb/res/daily_video_d.png": lambda: ui.make_button(320, 100, "teal", "+5 Gold", "video", disabled=True),
    "csb/res/supersell_panel.png": lambda: ui.make_panel(640, 760, "#7a3ac0", "#ffd36a", ribbon="#ff4a7a"),
    "csb/res/supersell_buy.png": lambda: ui.make_button(300, 104, "green", "$0.99"),
    "csb/res/supersell_buy_p.png": lambda: ui.make_button(300, 104, "green", "$0.99", pressed=True),
}


def _claimed(w, h):
    import math
    from draw import surface, text
    surf, ctx = surface(w, h)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source_rgba(0.1, 0.1, 0.1, 0.45)
    ctx.fill()
    ui._tick(ctx, w / 2, h / 2, min(w, h) * 0.28, True)
    ctx.save()
    ctx.translate(w / 2, h * 0.8)
    ctx.rotate(-0.2)
    text(ctx, "Claimed", 0, 0, 28, fill=(1, 1, 1, 1), outline=(0.1, 0.4, 0.1, 1))
    ctx.restore()
    _ = math
    return surf


def write_layout(root_dir, name, which):
    doc = daily_layout() if which == "daily" else supersell_layout()
    path = os.path.join(root_dir, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    out = [path]
    prefix = "csb/res/daily_" if which == "daily" else "csb/res/supersell_"
    for res, fn in sorted(RES.items()):
        if res.startswith(prefix):
            p = os.path.join(root_dir, res)
            save_png(fn(), p)
            out.append(p)
    return out
