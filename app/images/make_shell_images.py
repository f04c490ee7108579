#!/usr/bin/python3
"""Draws the images of the information dialogs and the side panel: viewer
tool buttons, the information picture, the program icon of the release notes,
and writes the folder, file and disclaimer pictures as XPM text headers
(run once; the outputs are committed). Needs python3-pil."""
import os
from PIL import Image, ImageDraw

from make_images import Icon, INK, BLUE, LIGHT, GREEN, RED, WHITE, YELLOW, GREY, HERE

APP = os.path.dirname(HERE)


def viewer_icons():
    for name, pts in (("left-32", [22, 6, 8, 16, 22, 26]), ("right-32", [10, 6, 24, 16, 10, 26])):
        ic = Icon(32, 32); ic.poly(pts, fill=BLUE); ic.save(name)
    for name, sign in (("zoomin", 1), ("zoomout", -1)):
        ic = Icon(32, 32)
        ic.ellipse(4, 4, 21, 21, fill=WHITE, width=2); ic.line([19, 19, 28, 28], INK, 3.5)
        (ic.plus if sign > 0 else ic.minus)(12.5, 12.5, 5)
        ic.save(name)
    ic = Icon(32, 32)
    ic.poly([4, 4, 24, 4, 28, 8, 28, 28, 4, 28], fill=BLUE)
    ic.rect(9, 4, 22, 12, fill=WHITE); ic.rect(8, 17, 24, 28, fill=(220, 225, 235, 255))
    ic.save("standardbutton-save-32")
    ic = Icon(32, 32)
    ic.poly([3, 8, 12, 8, 14, 11, 27, 11, 27, 27, 3, 27], fill=YELLOW)
    ic.poly([6, 15, 30, 15, 27, 27, 3, 27], fill=(250, 220, 110, 255)); ic.save("standardbutton-open-32")
    ic = Icon(48, 48)
    ic.ellipse(3, 3, 45, 45, fill=BLUE, outline=None)
    ic.ellipse(21, 10, 27, 16, fill=WHITE, outline=None); ic.rect(21, 20, 27, 38, fill=WHITE, outline=None)
    ic.save("information")
    ic = Icon(48, 38)
    ic.ellipse(6, 3, 42, 35, fill=LIGHT, width=1.5)
    ic.line([24, 5, 24, 33], INK, 1.2)
    for y in (12, 19, 26):
        ic.line([10, y, 20, y - 2], INK, 1); ic.line([28, y - 2, 38, y], INK, 1)
    ic.save("cxzn_icon")


def xpm(img, name):
    """XPM text of an RGBA image (transparent pixels become "None"), one or two characters a pixel."""
    img = img.convert("RGBA")
    w, h = img.size
    colours = {}
    px = img.load()
    for y in range(h):
        for x in range(w):
            r, g, b, a = px[x, y]
            key = None if a < 128 else (r, g, b)
            colours.setdefault(key, len(colours))
    chars = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    cpp = 1 if len(colours) <= len(chars) else 2

    def code(i):
        return chars[i] if cpp == 1 else chars[i // len(chars)] + chars[i % len(chars)]

    lines = ['"%d %d %d %d"' % (w, h, len(colours), cpp)]
    for key, i in colours.items():
        value = "None" if key is None else "#%02x%02x%02x" % key
        lines.append('"%s c %s"' % (code(i), value))
    for y in range(h):
        row = "".join(code(colours[None if px[x, y][3] < 128 else px[x, y][:3]]) for x in range(w))
        lines.append('"%s"' % row)
    return "static const char* const %s[] = {\n%s};\n" % (name, ",\n".join(lines))


def small_picture(draw):
    img = Image.new("RGBA", (16 * 8, 16 * 8), (0, 0, 0, 0))
    draw(ImageDraw.Draw(img), 8)
    return img.resize((16, 16), Image.LANCZOS).quantize(12).convert("RGBA")


def folder(d, s):
    d.polygon([(1 * s, 3 * s), (6 * s, 3 * s), (7 * s, 5 * s), (15 * s, 5 * s), (15 * s, 14 * s), (1 * s, 14 * s)],
              fill=YELLOW, outline=INK, width=s)


def page(d, s):
    d.polygon([(3 * s, 1 * s), (10 * s, 1 * s), (13 * s, 4 * s), (13 * s, 15 * s), (3 * s, 15 * s)],
              fill=WHITE, outline=INK, width=s)


def disclaimer_picture():
    img = Image.new("RGB", (168 * 4, 163 * 4), (255, 255, 255))
    d = ImageDraw.Draw(img)
    d.ellipse([20 * 4, 25 * 4, 148 * 4, 130 * 4], fill=(214, 222, 240), outline=(59, 88, 136), width=10)
    d.line([84 * 4, 28 * 4, 84 * 4, 127 * 4], fill=(59, 88, 136), width=8)
    for y in (50, 72, 94, 112):
        d.arc([32 * 4, (y - 12) * 4, 80 * 4, (y + 12) * 4], 200, 340, fill=(59, 88, 136), width=8)
        d.arc([88 * 4, (y - 12) * 4, 136 * 4, (y + 12) * 4], 200, 340, fill=(59, 88, 136), width=8)
    d.rectangle([70 * 4, 128 * 4, 98 * 4, 150 * 4], fill=(59, 88, 136))
    return img.resize((168, 163), Image.LANCZOS).quantize(24).convert("RGBA")


if __name__ == "__main__":
    viewer_icons()
    with open(os.path.join(APP, "shell_pictures.h"), "w") as out:
        out.write("#pragma once\n// Built-in pictures of the side panel and the disclaimer, as XPM text"
                  " (drawn by images/make_shell_images.py).\n// clang-format off\n")
        out.write(xpm(small_picture(folder), "folder_xpm"))
        out.write(xpm(small_picture(page), "file_xpm"))
        out.write(xpm(disclaimer_picture(), "DisclaimerImage"))
        out.write("// clang-format on\n")
