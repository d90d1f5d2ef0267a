"""Texture atlases in the common frame-list format (format 2) and property-list writing."""
import os
from xml.sax.saxutils import escape

import cairo


def plist_xml(value, indent=0):
    pad = "\t" * indent
    if isinstance(value, bool):
        return pad + ("<true/>" if value else "<false/>")
    if isinstance(value, int):
        return pad + "<integer>%d</integer>" % value
    if isinstance(value, float):
        return pad + "<real>%s</real>" % repr(round(value, 6))
    if isinstance(value, str):
        return pad + "<string>%s</string>" % escape(value)
    if isinstance(value, dict):
        out = [pad + "<dict>"]
        for k in sorted(value.keys()):
            out.append(pad + "\t<key>%s</key>" % escape(k))
            out.append(plist_xml(value[k], indent + 1))
        out.append(pad + "</dict>")
        return "\n".join(out)
    if isinstance(value, (list, tuple)):
        out = [pad + "<array>"]
        for v in value:
            out.append(plist_xml(v, indent + 1))
        out.append(pad + "</array>")
        return "\n".join(out)
    raise TypeError(type(value))


def write_plist(path, root):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write('<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
                '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n')
        f.write('<plist version="1.0">\n')
        f.write(plist_xml(root))
        f.write("\n</plist>\n")
    return path


def pack(sizes, pad=2, max_w=4096):
    """Shelf packing, tallest first. sizes: list of (w, h). Returns (W, H, [(x, y)])."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    area = sum((w + pad) * (h + pad) for w, h in sizes)
    # no power-of-two sizes needed: a near-square sheet, width a multiple of 64
    width = max(64, min(max_w, int((area * 1.2) ** 0.5) // 64 * 64 + 64))
    widest = max((w for w, _ in sizes), default=1) + 2 * pad
    width = max(width, (widest + 63) // 64 * 64)
    pos = [None] * len(sizes)
    x = y = shelf = pad
    shelf_h = 0
    for i in order:
        w, h = sizes[i]
        if x + w + pad > width:
            x = pad
            y += shelf_h + pad
            shelf_h = 0
        pos[i] = (x, y)
        x += w + pad
        shelf_h = max(shelf_h, h)
    height = (y + shelf_h + pad + 3) // 4 * 4
    return width, height, pos


def write_atlas(png_path, plist_path, frames):
    """frames: list of (frame name, cairo surface). Writes the sheet and its frame list."""
    sizes = [(s.get_width(), s.get_height()) for _, s in frames]
    W, H, pos = pack(sizes)
    sheet = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    ctx = cairo.Context(sheet)
    fdict = {}
    for (name, surf), (x, y), (w, h) in zip(frames, pos, sizes):
        ctx.set_source_surface(surf, x, y)
        ctx.rectangle(x, y, w, h)
        ctx.fill()
        fdict[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h),
            "sourceSize": "{%d,%d}" % (w, h),
        }
    os.makedirs(os.path.dirname(png_path) or ".", exist_ok=True)
    sheet.write_to_png(png_path)
    write_plist(plist_path, {
        "frames": fdict,
        "metadata": {"format": 2, "textureFileName": os.path.basename(png_path),
                     "realTextureFileName": os.path.basename(png_path), "size": "{%d,%d}" % (W, H)},
    })
    return [png_path, plist_path]
