#!/usr/bin/python3
"""Writes Siemens IMA and GE image files in both byte orders into argv[1]
with a small writer of their fixed-offset headers, plus raw 32-bit images,
and the numpy references: IMA images reduced like img[::2, ::2], mosaic
tiles, 32-bit data scaled to 12 bits, and the IMA statistics (counter from
1, exact sums, min and max tracked from -1 and 0). Prints JSON.
"""

import json
import os
import struct
import sys

import numpy as np

out = sys.argv[1]
threshold = int(sys.argv[2])


def path(name):
    return os.path.join(out, name)


def ima_header(order):
    h = bytearray(6144)

    def d(offset, value):
        struct.pack_into(order + "d", h, offset, value)

    d(1544, 4.0)               # slice thickness
    d(4136, 0.5)               # gap factor
    d(3744, 230.0)             # FoV y
    d(3752, 220.0)             # FoV x
    for i, v in enumerate((1.5, -2.5, 30.25)):
        d(3768 + 8 * i, v)     # centre
    for i, v in enumerate((0.0, 0.0, 1.0)):
        d(3792 + 8 * i, v)     # normal
    for i, v in enumerate((1.0, 0.0, 0.0)):
        d(3832 + 8 * i, v)     # row vector
    for i, v in enumerate((0.0, 1.0, 0.0)):
        d(3856 + 8 * i, v)     # column vector
    struct.pack_into(order + "H", h, 4994, 512)
    struct.pack_into(order + "H", h, 4996, 512)
    d(5000, 0.449)
    d(5008, 0.43)
    d(2560, 3.0)
    return bytes(h)


def ima_stats(img):
    # Counter from 1, exact sums; min and max tracked from -1 and 0.
    v = img.astype(np.int64).ravel()
    counted = v[v >= threshold]
    n = counted.size + 1.0
    mean = float(counted.sum()) / n
    q = float((counted * counted).sum())
    return {"min": int(min(-1, v.min())), "max": int(max(0, v.max())), "mean": float(np.float32(mean)),
            "sd": float(np.float32(np.sqrt(max(q / n - mean * mean, 0.0))))}


result = {}
for n in (512, 256):
    y, x = np.mgrid[0:n, 0:n]
    img = ((y * 3 + x * 5) % 4000 - 50).astype(np.int16)
    for order, tag in (("<", "le"), (">", "be")):
        name = "ima_%s_%d.ima" % (tag, n)
        with open(path(name), "wb") as f:
            f.write(ima_header(order))
            f.write(img.astype(order + "i2").tobytes())
    reduced = img[::2, ::2] if n > 256 else img
    reduced.astype("<i2").tofile(path("ima_%d.u16" % n))
    result["ima_%d" % n] = ima_stats(img)
with open(path("ima_bad.ima"), "wb") as f:
    f.write(ima_header("<") + b"\0" * 2000)

# A 384 x 384 IMA mosaic of 64 x 64 tiles.
y, x = np.mgrid[0:384, 0:384]
mosaic = ((y * 7 + x * 11) % 3000 + 1).astype(np.int16)
for order, tag in (("<", "le"), (">", "be")):
    with open(path("mosaic_%s.ima" % tag), "wb") as f:
        f.write(ima_header(order))
        f.write(mosaic.astype(order + "i2").tobytes())
mosaic[64:128, 64:128].astype("<i2").tofile(path("mosaic_tile7.u16"))
mosaic[320:384, 320:384].astype("<i2").tofile(path("mosaic_tile35.u16"))


def ge_file(order, name, ras):
    ih = 2184
    h = bytearray(7904)
    struct.pack_into(order + "i", h, 148, ih)

    def f(offset, value):
        struct.pack_into(order + "f", h, ih + offset, value)

    struct.pack_into(order + "H", h, ih + 30, 256)
    struct.pack_into(order + "H", h, ih + 32, 256)
    f(34, 240.0)
    f(38, 220.0)
    f(50, 0.9375)
    f(54, 0.859375)
    f(26, 5.0)
    f(116, 1.0)
    h[ih + 124] = ord(ras)
    f(126, 12.5)
    for i, v in enumerate((10.0, 20.0, 30.0)):
        f(130 + 4 * i, v)
    for i, v in enumerate((0.0, 0.0, 1.0)):
        f(142 + 4 * i, v)
    for i, v in enumerate((-120.0, 120.0, 30.0)):
        f(154 + 4 * i, v)
    for i, v in enumerate((120.0, 120.0, 30.0)):
        f(166 + 4 * i, v)
    for i, v in enumerate((120.0, -120.0, 30.0)):
        f(178 + 4 * i, v)
    y, x = np.mgrid[0:256, 0:256]
    img = ((y * 13 + x) % 2000).astype(order + "i2")
    with open(path(name), "wb") as fo:
        fo.write(bytes(h))
        fo.write(img.tobytes())
    img.astype("<i2").tofile(path("ge.u16"))


ge_file(">", "ge_be.MR", "S")
ge_file("<", "ge_le.MR", "L")
# A GE file whose image header offset points past its end.
with open(path("ge_far.MR"), "wb") as fo:
    fo.write(b"\0" * 148 + struct.pack(">i", 100000) + b"\0" * 100)

# 4 KB GE files whose image header offset is 0 or negative: the fields lie
# at the offset plus their place (those before the file's start are none).
for name, ih in (("ge_zero.MR", 0), ("ge_neg.MR", -60)):
    h = bytearray(4096)
    struct.pack_into(">i", h, 148, ih)
    if ih + 30 >= 0:
        struct.pack_into(">H", h, ih + 30, 256)
    corners = ((-120.0, 120.0, 12.5), (120.0, 120.0, 12.5), (120.0, -120.0, 12.5))
    for c, corner in enumerate(corners):
        for i, v in enumerate(corner):
            struct.pack_into(">f", h, ih + 154 + 12 * c + 4 * i, v)
    with open(path(name), "wb") as fo:
        fo.write(bytes(h))

# 32-bit raw images (3 x 4), both types, scaled to 12 bits.
ints = np.array([[0, 10, 20, 30], [40, 50, 1000, 2000], [3000, 4000, 5000, 8192]], dtype="<u4")
ints.tofile(path("raw_int32.raw"))
floats = np.array([[-1.0, 0.0, 0.25, 0.5], [1.0, 1.5, 1.75, 1.9], [0.1, 0.3, 0.7, 2.0]], dtype="<f4")
floats.astype(">f4").tofile(path("raw_float_be.raw"))
result["int32"] = (ints.astype(np.float32) * np.float32(4096) / np.float32(ints.max())).astype(np.uint32).ravel().tolist()
result["float"] = np.floor(np.where(floats > 0, floats, 0) * np.float32(4096) / np.float32(2.0) + 0.5).astype(int).ravel().tolist()
print(json.dumps(result))
