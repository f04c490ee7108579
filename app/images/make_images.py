#!/usr/bin/python3
"""Draws the program's built-in button images, the workspace background and
the splash screen into this folder (run once; the PNGs are committed).
Needs python3-pil."""
import math
import os
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
S = 8  # supersampling factor
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

INK = (40, 40, 48, 255)
BLUE = (59, 88, 136, 255)
LIGHT = (120, 160, 220, 255)
RED = (200, 50, 40, 255)
GREEN = (40, 150, 60, 255)
YELLOW = (240, 200, 70, 255)
WHITE = (255, 255, 255, 255)
GREY = (170, 170, 180, 255)


class Icon:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def p(self, *xy):
        return [v * S for v in xy]

    def rect(self, x0, y0, x1, y1, fill=None, outline=INK, width=1.0):
        self.d.rectangle(self.p(x0, y0, x1, y1), fill=fill, outline=outline, width=int(width * S))

    def line(self, pts, fill=INK, width=1.5):
        self.d.line([v * S for v in pts], fill=fill, width=int(width * S), joint="curve")

    def poly(self, pts, fill=None, outline=INK, width=1.0):
        self.d.polygon([v * S for v in pts], fill=fill, outline=outline, width=int(width * S))

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=INK, width=1.0):
        self.d.ellipse(self.p(x0, y0, x1, y1), fill=fill, outline=outline, width=int(width * S))

    def plus(self, cx, cy, r, fill=GREEN):
        self.line([cx - r, cy, cx + r, cy], fill, 2)
        self.line([cx, cy - r, cx, cy + r], fill, 2)

    def minus(self, cx, cy, r, fill=RED):
        self.line([cx - r, cy, cx + r, cy], fill, 2)

    def save(self, name):
        out = self.img.resize((self.w, self.h), Image.LANCZOS)
        out.save(os.path.join(HERE, name + ".png"))


def page(ic, x0=5, y0=2, x1=18, y1=21):
    ic.poly([x0, y0, x1 - 4, y0, x1, y0 + 4, x1, y1, x0, y1], fill=WHITE)
    ic.line([x1 - 4, y0, x1 - 4, y0 + 4, x1, y0 + 4], INK, 1)


def file_icons():
    ic = Icon(24, 24); page(ic); ic.plus(16, 17, 4); ic.save("filenew")
    ic = Icon(24, 24)
    ic.poly([2, 6, 9, 6, 11, 8, 20, 8, 20, 20, 2, 20], fill=YELLOW)
    ic.poly([4, 11, 22, 11, 20, 20, 2, 20], fill=(250, 220, 110, 255)); ic.save("fileopen")
    ic = Icon(24, 24)
    ic.poly([3, 3, 18, 3, 21, 6, 21, 21, 3, 21], fill=BLUE)
    ic.rect(7, 3, 16, 9, fill=WHITE); ic.rect(6, 13, 18, 21, fill=(220, 225, 235, 255)); ic.save("filesave")
    ic = Icon(24, 24)
    ic.rect(2, 4, 21, 20, fill=WHITE); ic.rect(2, 4, 9, 20, fill=LIGHT)
    for y in (8, 11, 14):
        ic.line([3.5, y, 7.5, y], WHITE, 1)
    ic.save("fileoverview")
    ic = Icon(24, 24); page(ic)
    for y, x1 in ((8, 14), (11, 15), (14, 12), (17, 15)):
        ic.line([8, y, x1, y], BLUE, 1.3)
    ic.save("script1")
    ic = Icon(24, 24); page(ic, 3, 4, 15, 22)
    ic.line([11, 14, 20, 5], INK, 2)
    for a in range(0, 360, 60):
        r = math.radians(a)
        ic.line([20, 5, 20 + 3.5 * math.cos(r), 5 + 3.5 * math.sin(r)], YELLOW, 1.3)
    ic.save("createprojectwzd")


def grid(ic, cols, rows, x0=2, y0=2, x1=13, y1=13):
    ic.rect(x0, y0, x1, y1, fill=WHITE)
    for i in range(1, cols):
        x = x0 + (x1 - x0) * i / cols
        ic.line([x, y0, x, y1], INK, 1)
    for j in range(1, rows):
        y = y0 + (y1 - y0) * j / rows
        ic.line([x0, y, x1, y], INK, 1)


def toolbox_icons():
    W, H = 20, 19
    ic = Icon(W, H)  # 3D volume tools: a cube
    ic.poly([4, 7, 11, 7, 11, 15, 4, 15], fill=LIGHT)
    ic.poly([4, 7, 8, 3, 15, 3, 11, 7], fill=(170, 200, 240, 255))
    ic.poly([11, 7, 15, 3, 15, 11, 11, 15], fill=BLUE); ic.save("toolbox_1")
    ic = Icon(W, H); ic.rect(3, 3, 16, 15, outline=RED, width=2); ic.rect(6, 6, 13, 12, fill=GREY, outline=None)
    ic.save("toolbox_2")
    for name, cols, rows, sign in (("toolbox_3", 2, 1, -1), ("toolbox_4", 3, 1, 1),
                                   ("toolbox_5", 1, 2, -1), ("toolbox_6", 1, 3, 1)):
        ic = Icon(W, H); grid(ic, cols, rows, 2, 2, 12, 16)
        (ic.plus if sign > 0 else ic.minus)(16, 9, 2.5); ic.save(name)
    for name, up in (("toolbox_7", False), ("toolbox_8", True)):
        ic = Icon(W, H)
        ic.rect(3, 3, 8, 16, fill=None)
        for k in range(5):
            shade = int(255 * k / 4)
            ic.rect(3, 3 + 2.6 * k, 8, 5.6 + 2.6 * k, fill=(255, shade, 0, 255), outline=None)
        tip, base = (4, 14) if up else (14, 4)
        ic.line([14, base, 14, tip], INK, 1.6)
        ic.poly([11, tip + (2 if up else -2) * 1.5, 17, tip + (2 if up else -2) * 1.5, 14, tip],
                fill=INK)
        ic.save(name)
    ic = Icon(W, H); ic.rect(5, 5, 14, 13, fill=WHITE)
    for (ax, ay, bx, by) in ((5, 5, 1, 1.5), (14, 13, 18.5, 17.5)):
        ic.line([ax, ay, bx, by], BLUE, 1.5)
    ic.save("toolbox_9")
    ic = Icon(W, H); ic.ellipse(4, 4, 15, 15, fill=GREY); ic.save("toolbox_10")
    for name, sign in (("toolbox_11", -1), ("toolbox_12", 1)):
        ic = Icon(W, H); ic.ellipse(2, 2, 12, 12, fill=WHITE, width=1.5)
        ic.line([11, 11, 17, 17], INK, 2.5)
        (ic.plus if sign > 0 else ic.minus)(7, 7, 2.5, INK); ic.save(name)


def mesh_icons():
    W, H = 20, 19
    tri = [(3, 15), (10, 3), (17, 15), (10, 11)]
    ic = Icon(W, H)  # morph: a smooth blob
    ic.ellipse(2, 5, 12, 15, fill=(240, 170, 150, 255)); ic.ellipse(8, 3, 18, 13, fill=(250, 200, 180, 255))
    ic.save("meshtoolbox_1")
    ic = Icon(W, H)  # create mesh: triangles
    ic.poly([tri[0][0], tri[0][1], tri[1][0], tri[1][1], tri[2][0], tri[2][1]], fill=(230, 180, 160, 255))
    for a in tri[:3]:
        ic.line([a[0], a[1], tri[3][0], tri[3][1]], INK, 1)
    ic.save("meshtoolbox_2")
    ic = Icon(W, H)  # switch side
    ic.line([3, 7, 16, 7], BLUE, 1.5); ic.poly([16, 4, 19, 7, 16, 10], fill=BLUE, outline=None)
    ic.line([4, 13, 17, 13], RED, 1.5); ic.poly([4, 10, 1, 13, 4, 16], fill=RED, outline=None)
    ic.save("meshtoolbox_3")
    ic = Icon(W, H)  # navigate: four arrows
    ic.line([10, 2, 10, 17], INK, 1.4); ic.line([2, 9.5, 18, 9.5], INK, 1.4)
    for pts in ([10, 1, 7, 4.5, 13, 4.5], [10, 18, 7, 14.5, 13, 14.5],
                [1, 9.5, 4.5, 6.5, 4.5, 12.5], [19, 9.5, 15.5, 6.5, 15.5, 12.5]):
        ic.poly(pts, fill=INK, outline=None)
    ic.save("meshtoolbox_4")
    planes = {"TRA": [(2, 11), (8, 7), (18, 7), (12, 11)],
              "SAG": [(8, 2), (12, 4), (12, 17), (8, 15)],
              "COR": [(4, 4), (15, 4), (15, 15), (4, 15)]}
    n = 5
    for key in ("TRA", "SAG", "COR"):
        pts = [v for xy in planes[key] for v in xy]
        ic = Icon(W, H); ic.ellipse(4, 3, 16, 16, fill=(240, 190, 170, 255))
        ic.poly(pts, fill=(80, 130, 220, 140)); ic.save("meshtoolbox_%d" % n)
        ic = Icon(W, H); ic.poly(pts, fill=(80, 130, 220, 255))
        ic.line([planes[key][0][0], planes[key][0][1], planes[key][2][0], planes[key][2][1]], WHITE, 1)
        ic.save("meshtoolbox_%d" % (n + 1))
        n += 2
    ic = Icon(W, H); ic.ellipse(3, 2, 17, 16, fill=(230, 150, 120, 255), outline=None)
    ic.ellipse(6, 4, 11, 9, fill=(255, 230, 210, 255), outline=None); ic.save("meshtoolbox_11")
    ic = Icon(W, H); ic.ellipse(3, 2, 17, 16, width=1.2)
    ic.line([3, 9, 17, 9], INK, 1); ic.ellipse(7, 2, 13, 16, width=1); ic.save("meshtoolbox_12")
    ic = Icon(W, H)  # select vertex
    ic.ellipse(3, 3, 9, 9, fill=RED, outline=None)
    ic.poly([9, 8, 17, 12, 13, 13, 15, 17, 13, 18, 11, 14, 9, 16], fill=WHITE); ic.save("meshtoolbox_13")
    ic = Icon(W, H)  # select mesh
    ic.ellipse(2, 2, 12, 12, fill=(230, 150, 120, 255))
    ic.poly([9, 8, 17, 12, 13, 13, 15, 17, 13, 18, 11, 14, 9, 16], fill=WHITE); ic.save("meshtoolbox_14")
    ic = Icon(W, H)  # draw / cut: a pencil
    ic.poly([4, 13, 13, 4, 16, 7, 7, 16], fill=YELLOW)
    ic.poly([4, 13, 7, 16, 2.5, 17.5], fill=INK); ic.save("meshtoolbox_15")
    ic = Icon(W, H)  # fill: a bucket
    ic.poly([4, 8, 11, 3, 17, 9, 10, 15], fill=GREY)
    ic.ellipse(14, 12, 18, 17, fill=RED, outline=None); ic.save("meshtoolbox_16")


def background():
    w, h = 600, 600
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            # constant beyond the circle, so the border matches the workspace fill colour
            r = min(1.0, math.hypot(x - w / 2, y - h / 2) / (w / 2))
            f = 1.0 - 0.45 * r
            px[x, y] = (int(59 * f), int(88 * f), int(136 * f))
    d = ImageDraw.Draw(img)
    d.ellipse([150, 140, 450, 470], outline=(90, 125, 180), width=3)
    d.arc([190, 180, 410, 420], 200, 340, fill=(90, 125, 180), width=2)
    d.line([300, 145, 300, 465], fill=(80, 112, 165), width=2)
    img.save(os.path.join(HERE, "CerebrixZn_bgnd.png"))


def splash():
    w, h = 520, 300
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            t = y / h
            px[x, y] = (int(200 + 40 * t), int(215 + 30 * t), int(240 + 10 * t))
    d = ImageDraw.Draw(img)
    d.ellipse([330, 110, 490, 280], outline=(59, 88, 136), width=4)
    d.line([410, 112, 410, 278], fill=(59, 88, 136), width=2)
    title = ImageFont.truetype(FONT, 40)
    d.text((28, 200), "Cerebrix ZN", font=title, fill=(59, 88, 136))
    img.save(os.path.join(HERE, "splashscreen.png"))


if __name__ == "__main__":
    file_icons()
    toolbox_icons()
    mesh_icons()
    background()
    splash()
