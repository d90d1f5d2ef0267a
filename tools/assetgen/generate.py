#!/usr/bin/env python3
"""Draws every picture, atlas, font, particle, armature, layout and sound of the game into
an asset folder, deterministically.

  generate.py --out <build>/assets [--jobs N] [--stamp FILE]

Writes <out>/MANIFEST.txt (one generated file per line, relative to <out>) and
<out>/contact_sheet.png (vegetables, boosters, obstacles and the main buttons at a glance).
"""
import argparse
import multiprocessing
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import cairo  # noqa: E402

import armature  # noqa: E402
import art  # noqa: E402
import atlas  # noqa: E402
import effects  # noqa: E402
import fonts  # noqa: E402
import layouts  # noqa: E402
import manifest  # noqa: E402
import particles  # noqa: E402
import sound  # noqa: E402
import ui  # noqa: E402
from draw import save_jpg, save_png  # noqa: E402

EFFECT_FUNCS = {
    "line_eff": effects.line_eff, "edge_eff": effects.edge_eff, "circle_eff": effects.circle_eff,
    "remove_eff": effects.remove_eff, "moteor_eff": effects.moteor_eff, "ice_eff": effects.ice_eff,
    "chain_eff": effects.chain_eff, "game_star_eff": effects.game_star_eff,
    "color_quan_eff": effects.color_quan_eff, "color_eff": effects.color_eff, "game_eff_c": effects.game_eff_c,
    "huo_eff": effects.huo_eff, "pepper_star": effects.pepper_star, "bo": effects.bo, "bomb_eff": effects.bomb_eff,
    "baoshi_bao": effects.baoshi_bao, "ren_bao": effects.ren_bao, "stone_eff": effects.stone_eff,
    "paw": effects.paw, "xx": effects.xx, "caihong": effects.caihong,
}


def render_surface(a):
    """The picture of one image entry as a cairo surface."""
    k, L = a["kind"], a["look"]
    if k == "piece":
        return art.piece_surface(L["code"])
    if k == "obstacle":
        return art.obstacle_surface(L["type"])
    if k == "empty":
        return ui.make_empty(L.get("w", 4), L.get("h", 4))
    if k == "effect":
        fam = L["family"]
        if fam in EFFECT_FUNCS:
            return EFFECT_FUNCS[fam](L["i"], L.get("n", 1)) if "n" in L else EFFECT_FUNCS[fam](L["i"])
        if fam == "moteor":
            return effects.moteor(L["i"])
        if fam == "pepper_eff":
            return effects.pepper_eff(L["i"])
        if fam == "form_tile":
            return effects.form_tile(L["i"])
        if fam == "form_corner":
            return effects.form_corner(L["which"])
        if fam == "help_corner":
            return effects.help_corner(L["which"])
        if fam == "game_tip":
            return effects.game_tip(L["i"])
        if fam == "color_jewel":
            return effects.color_jewel(L["i"])
        if fam == "chen":
            return effects.chen(L["i"])
        raise ValueError("unknown effect family " + fam)
    if k == "icon":
        p = dict(L)
        w, h, icon = p.pop("w"), p.pop("h"), p.pop("icon")
        grey = p.pop("grey", False)
        s = ui.make_icon(w, h, icon, **p)
        return ui.make_icon_grey(s) if grey else s
    if k == "panel":
        return ui.make_panel(**L)
    if k == "button":
        return ui.make_button(**L)
    if k == "caption":
        return ui.make_caption(**L)
    if k == "text_picture":
        return ui.make_text_picture(**L)
    if k == "glow":
        return ui.make_glow(**L)
    if k == "solid":
        return ui.make_solid(**L)
    if k == "mask":
        return ui.make_mask(**L)
    if k == "bubble":
        return ui.make_bubble(**L)
    if k == "progress":
        return ui.make_progress(**L)
    if k == "ring":
        return ui.make_ring(**L)
    if k == "character":
        return ui.make_character(**L)
    if k == "board_bg":
        return ui.make_board_bg(**L)
    if k == "map_bg":
        return ui.make_map_bg(**L)
    if k == "splash":
        return ui.make_splash(**L)
    if k == "frame_piece":
        return ui.make_frame_piece(L["which"])
    if k == "topbar":
        return ui.make_topbar(**L)
    if k == "shadow":
        return ui.make_shadow(**L)
    if k == "price_tag":
        return ui.make_price_tag(**L)
    if k == "level_button":
        return ui.make_level_button(L["open"])
    if k == "carriage":
        return ui.make_carriage(**L)
    if k == "spinner":
        return ui.make_spinner(**L)
    if k == "checkbox":
        return ui.make_checkbox(**L)
    if k == "tab":
        return ui.make_tab(**L)
    if k == "bar_overlay":
        return ui.make_bar_overlay(**L)
    if k == "disc":
        return ui.make_disc(**L)
    if k == "cell_mark":
        return ui.make_cell_mark(L["style"])
    if k == "help_page":
        return ui.make_help_page(**L)
    raise ValueError("no renderer for kind %r (%s)" % (k, a["name"]))


def write_image(a, out):
    path = os.path.join(out, a["path"])
    surf = render_surface(a)
    if path.endswith(".jpg"):
        save_jpg(surf, path)
    else:
        save_png(surf, path)
    return [path]


def task_entry(args):
    """One task: an entry (or an atlas). Returns the files written."""
    what, key, out = args
    if what == "atlas":
        png, plist = manifest.ATLASES[key]
        frames = []
        written = []
        for a in manifest.ASSETS:
            if a["atlas"] == key:
                surf = render_surface(a)
                frames.append((a["name"], surf))
                p = os.path.join(out, a["path"])
                save_png(surf, p)
                written.append(p)
        written += atlas.write_atlas(os.path.join(out, png), os.path.join(out, plist), frames)
        return written
    a = manifest.by_path()[key]
    k, L = a["kind"], a["look"]
    path = os.path.join(out, a["path"])
    if k == "sound":
        return sound.make_sound(path, recipe=L["recipe"])
    if k == "music":
        return sound.make_sound(path, song=L["song"])
    if k == "bmfont":
        return fonts.write_bmfont(path, face=os.path.splitext(os.path.basename(path))[0], **L)
    if k == "ttf":
        return fonts.copy_ttf(path, L["src"])
    if k == "particle":
        folder = os.path.dirname(path)
        written = []
        for p in particles.write_particles(folder):
            written.append(p)
        return written
    if k == "armature":
        return armature.write_armature(os.path.dirname(path), L["armature"])
    if k == "layout":
        return layouts.write_layout(out, a["name"], L["layout"])
    return write_image(a, out)


def tasks(out):
    t = [("atlas", name, out) for name in manifest.ATLASES]
    seen_particles = False
    for a in manifest.ASSETS:
        if a["atlas"]:
            continue
        if a["kind"] == "particle":
            if seen_particles:
                continue  # one task writes all emitters of the folder
            seen_particles = True
        t.append(("entry", a["path"], out))
    # heavy tasks first so the pool stays busy to the end
    weight = {"music": 0, "map_bg": 1, "board_bg": 2, "splash": 2, "atlas": 3, "armature": 3, "sound": 4}

    def w(x):
        if x[0] == "atlas":
            return weight["atlas"]
        return weight.get(manifest.by_path()[x[1]]["kind"], 9)
    return sorted(t, key=lambda x: (w(x), x[1]))


def check_names():
    """A bare name must resolve to exactly one file of the search folders."""
    bare = {}
    paths = set()
    for a in manifest.ASSETS:
        if a["path"] in paths:
            raise SystemExit("assetgen: %s is listed twice" % a["path"])
        paths.add(a["path"])
        folder, _, base = a["path"].rpartition("/")
        if folder in manifest.SEARCH_FOLDERS:
            if base in bare and bare[base] != a["path"]:
                raise SystemExit("assetgen: bare name %s exists as %s and %s" % (base, bare[base], a["path"]))
            bare[base] = a["path"]
    frames = {}
    for a in manifest.ASSETS:
        if a["atlas"]:
            if a["name"] in frames:
                raise SystemExit("assetgen: frame %s is in atlases %s and %s" % (a["name"], frames[a["name"]],
                                                                               a["atlas"]))
            frames[a["name"]] = a["atlas"]


def check_written(rel):
    """Every file written into a search folder has a bare name of its own (fonts' pages,
    particle textures and armature sheets included), and every entry was written."""
    seen = {}
    for r in rel:
        folder, _, base = r.rpartition("/")
        if folder in manifest.SEARCH_FOLDERS:
            if base in seen:
                raise SystemExit("assetgen: bare name %s written as %s and %s" % (base, seen[base], r))
            seen[base] = r
    missing = [a["path"] for a in manifest.ASSETS if a["path"] not in set(rel)]
    if missing:
        raise SystemExit("assetgen: not written: " + ", ".join(missing[:10]))


def contact_sheet(out):
    """Vegetables (six kinds × six grades), boosters, obstacles and the main buttons."""
    cell = 86
    cols = 12
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, cols * cell + 20, 1240)
    ctx = cairo.Context(surf)
    ctx.set_source_rgba(0.22, 0.3, 0.5, 1)
    ctx.paint()
    y = 10

    def label(txt, yy):
        ui.text(ctx, txt, (cols * cell + 20) / 2, yy, 22)

    label("vegetables: kinds 0..5 (rows) x grades 1..6, bomb 7, cross 8", y + 12)
    y += 30
    for k in range(6):
        for d in range(1, 9):
            x = 10 + (d - 1) * cell
            art.draw_cell(ctx, x, y, cell)
            art.draw_piece(ctx, 10 * k + d, x + cell / 2, y + cell / 2, cell - 6)
        ui.text(ctx, art.KIND_NAMES[k], 10 + 8 * cell + 80, y + cell / 2, 22)
        y += cell
    label("catalyst, stones 68 67 66 (+60), ice 70 77 76 71, covers 80 86 90", y + 14)
    y += 30
    row = [("p", 9), ("o", 68), ("o", 67), ("o", 66), ("o", 60), ("o", 70), ("o", 77), ("o", 76), ("o", 71),
           ("o", 80), ("o", 86), ("o", 90)]
    for i, (what, c) in enumerate(row):
        x = 10 + i * cell
        art.draw_cell(ctx, x, y, cell)
        if what == "p":
            art.draw_piece(ctx, c, x + cell / 2, y + cell / 2, cell - 6)
        else:
            if c >= 71 or c >= 80:
                art.draw_vegetable(ctx, 1, 2, x + cell / 2, y + cell / 2, cell - 6)
            ctx.save()
            ctx.translate(x + 4, y + 4)
            ctx.scale((cell - 8) / 78.0, (cell - 8) / 78.0)
            ctx.rectangle(0, 0, 78, 78)  # as in its own 78 x 78 picture
            ctx.clip()
            art.draw_obstacle(ctx, c)
            ctx.restore()
    y += cell + 10
    label("buttons and icons", y + 12)
    y += 30
    buttons = ["play_01X.png", "btn/contitnue.png", "btn/retry_01.png", "5moves01.png", "btn/cancel01.png",
               "btn/add.png", "Game_Setting.png", "music01.png", "sound2.png", "Game_help.png", "Game_exit.png",
               "btn/chuizi.png", "btn/mofabang.png", "btn/shoujiping.png", "btn/baozu.png", "btn/shengzhangjisu.png",
               "btn/zd.png", "btn/shizinengliang.png", "btn/shengmingyaoshui.png", "btn/jinbi.png", "btn/life.png",
               "shop.png", "Daily_reward.png", "myBackPack.png", "btn/star.png", "bt00.png", "bt01.png",
               "map_tip.png", "Game_good.png", "Game_amazing.png"]
    entries = manifest.by_path()
    byname = {a["name"]: a for a in manifest.ASSETS}
    x = 10
    rowh = 0
    for n in buttons:
        a = byname.get(n) or entries.get(n)
        s = render_surface(a)
        sw, sh = s.get_width(), s.get_height()
        scale = min(1.0, 150.0 / sw, 110.0 / sh)
        if x + sw * scale > cols * cell + 10:
            x = 10
            y += rowh + 8
            rowh = 0
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(scale, scale)
        ctx.set_source_surface(s, 0, 0)
        ctx.paint()
        ctx.restore()
        x += sw * scale + 8
        rowh = max(rowh, sh * scale)
    p = os.path.join(out, "contact_sheet.png")
    surf.write_to_png(p)
    return p


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--jobs", type=int, default=0)
    ap.add_argument("--stamp")
    args = ap.parse_args()
    out = os.path.abspath(args.out)
    t0 = time.time()
    check_names()
    os.makedirs(out, exist_ok=True)
    old_manifest = os.path.join(out, "MANIFEST.txt")
    old = set()
    if os.path.exists(old_manifest):
        with open(old_manifest, encoding="utf-8") as f:
            old = set(l.rstrip("\n") for l in f if l.strip())
    jobs = args.jobs or min(8, multiprocessing.cpu_count())
    todo = tasks(out)
    written = []
    done = 0
    last = 0.0
    with multiprocessing.Pool(jobs) as pool:
        for files in pool.imap_unordered(task_entry, todo):
            written += files
            done += 1
            now = time.time()
            if now - last > 2.0 or done == len(todo):
                last = now
                print("assetgen: %d/%d tasks, %d files, %.1f s" % (done, len(todo), len(written), now - t0),
                      flush=True)
    rel = sorted(set(os.path.relpath(p, out).replace(os.sep, "/") for p in written))
    check_written(rel)
    for stale in sorted(old - set(rel)):
        sp = os.path.join(out, stale)
        if os.path.isfile(sp) and ".." not in stale.split("/"):
            os.unlink(sp)
    contact_sheet(out)
    with open(old_manifest + ".tmp", "w", encoding="utf-8", newline="\n") as f:
        for r in rel:
            f.write(r + "\n")
    os.replace(old_manifest + ".tmp", old_manifest)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("%d files\n" % len(rel))
    print("assetgen: wrote %d files into %s in %.1f s" % (len(rel), out, time.time() - t0), flush=True)


if __name__ == "__main__":
    main()
