"""Independent writers and references for the movie tests, from the formats'
tables. Usage:
  movie_fixtures.py vmv PATH STATES VERTICES POSITION COLOR   (prints the file size)
  movie_fixtures.py pngs FOLDER   (wide.png 640x480, small.png 100x100 and the
                                   expected 512x512 RGBA screen buffers *.raw)"""
import struct
import sys

import numpy as np


def vmv(path, states, vertices, position, color):
    out = bytearray()
    out += struct.pack("<hiihh", 1, states, vertices, position, color)
    out += b"/data/first.srf\0"
    frames = [30, 20, 5] + [7] * max(0, states - 3)
    for s in range(states):
        for v in range(vertices):
            base = s * 100 + v
            out += struct.pack("<6f", base, base + 0.25, -base, 0.5, -0.5, s * 0.125)
            if color:
                out += struct.pack("<i", 1056964608 + s * 65536 + v)
        if position:
            out += struct.pack("<6fi", s, s + 1, s + 2, 10 * s, 20 * s, 30 * s, s % 2)
        out += struct.pack("<i", frames[s])
        out += b"state%d.srf\0" % s
    with open(path, "wb") as f:
        f.write(out)
    print(len(out))


def centred(img):
    """The image centred in 512 x 512, C's truncating division for the offsets."""
    h, w = img.shape[:2]
    ox, oy = int((512 - w) / 2), int((512 - h) / 2)
    buf = np.zeros((512, 512, 4), np.uint8)
    ys, xs = np.mgrid[0:512, 0:512]
    iy, ix = ys - oy, xs - ox
    inside = (iy >= 0) & (iy < h) & (ix >= 0) & (ix < w)
    px = img[iy[inside], ix[inside]]
    buf[inside, :3] = px
    buf[inside, 3] = np.where(px.sum(axis=1) == 0, 0, 255)
    return buf


def pngs(folder):
    from PIL import Image
    rng = np.random.default_rng(7)
    for name, (w, h) in (("wide", (640, 480)), ("small", (100, 100))):
        img = rng.integers(0, 256, (h, w, 3), dtype=np.uint8)
        img[::7, ::5] = 0   # pure black pixels become transparent
        Image.fromarray(img, "RGB").save(f"{folder}/{name}.png")
        centred(img).tofile(f"{folder}/{name}.raw")


if __name__ == "__main__":
    if sys.argv[1] == "vmv":
        vmv(sys.argv[2], *map(int, sys.argv[3:7]))
    else:
        pngs(sys.argv[2])
