#!/usr/bin/python3
"""Scanner series for the project-creation tests, made with pydicom from its
MR_small.dcm, and an independent check of what project creation wrote.

  creation_fixtures.py <folder>
      writes the series folders and prints, as JSON, the slice centres the
      positions file must hold (IPP moved by half the image along the row
      and column directions, as the loader does).
  creation_fixtures.py <folder> check <kind> <args...>
      stc <series> <data> <format> <slices> <volumes> <prefix> <ext>
          slice data against numpy from pixel_array (square re-framing as np.pad)
      v16 <series> <file> <slices>
          a V16 volume against the stacked pixel arrays; the central box's
          minimum, maximum and median (the n // 2-th smallest from 1) of those arrays
"""

import glob
import json
import os
import sys
import warnings

import numpy as np
import pydicom
from pydicom.data import get_testdata_file

warnings.simplefilter("ignore")
out = sys.argv[1]
base = pydicom.dcmread(get_testdata_file("MR_small.dcm"))


def image(k, rows, cols):
    src = base.pixel_array.astype(np.int32)
    img = np.zeros((rows, cols), dtype=np.int32)
    r, c = min(rows, 64), min(cols, 64)
    img[:r, :c] = src[:r, :c]
    img[:, 64:] = (np.arange(cols - 64) * 11)[None, :] if cols > 64 else 0
    return ((img + 97 * k) % 30000).astype(np.int16)


def write(folder, name, k, rows, cols, slice_index):
    ds = base.copy()
    arr = image(k, rows, cols)
    ds.Rows, ds.Columns = rows, cols
    ds.PixelData = arr.astype("<i2").tobytes()
    ds.ImagePositionPatient = [10.5, -20.25, 30.0 + 5.0 * slice_index]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing = [0.75, 0.5]
    ds.SliceThickness = 4
    ds.SpacingBetweenSlices = 5
    ds.InstanceNumber = k + 1
    ds.save_as(os.path.join(folder, name), write_like_original=False)


def series(name, rows, cols, slices, volumes, pattern):
    folder = os.path.join(out, name)
    os.makedirs(folder, exist_ok=True)
    for v in range(volumes):
        for i in range(slices):
            k = slices * v + i
            write(folder, pattern.format(k + 1), k, rows, cols, i)
    return folder


def centre(i, rows, cols):
    """Slice centre: the header position is the centre of the first pixel."""
    ipp = np.array([10.5, -20.25, 30.0 + 5.0 * i])
    return (ipp + 0.5 * (cols - 1) * 0.5 * np.array([1, 0, 0])
            + 0.5 * (rows - 1) * 0.75 * np.array([0, 1, 0])).tolist()


def sources(folder):
    files = sorted(glob.glob(os.path.join(folder, "*.dcm")),
                   key=lambda f: pydicom.dcmread(f, stop_before_pixels=True).InstanceNumber)
    return [np.where(pydicom.dcmread(f).pixel_array < 0, 0, pydicom.dcmread(f).pixel_array) for f in files]


if len(sys.argv) > 2 and sys.argv[2] == "check":
    kind = sys.argv[3]
    if kind == "stc":
        series_dir, data, fmt, n, v, prefix, ext = sys.argv[4:11]
        fmt, n, v = int(fmt), int(n), int(v)
        imgs = sources(series_dir)
        rows, cols = imgs[0].shape
        m = max(rows, cols)
        pad = ((m - rows) // 2, m - rows - (m - rows) // 2), ((m - cols) // 2, m - cols - (m - cols) // 2)
        expected = [[np.pad(imgs[n * t + s], pad).astype("<i2") for t in range(v)] for s in range(n)]
        got = []
        if fmt == 1:
            for s in range(n):
                raw = np.fromfile(os.path.join(data, "%s%d.%s" % (prefix, s + 1, ext)), dtype="<i2")
                if raw[0] != m or raw[1] != m:
                    print(json.dumps({"equal": False, "why": "header %s" % raw[:2].tolist()}))
                    sys.exit(0)
                got.append(raw[2:])
        else:
            raw = np.fromfile(os.path.join(data, "%s.%s" % (prefix, ext)), dtype="<i2")
            got = np.split(raw, n) if raw.size == n * v * m * m else []
        want = [np.concatenate([e.ravel() for e in sl]) for sl in expected]
        equal = len(got) == n and all(g.size == w.size and np.array_equal(g, w) for g, w in zip(got, want))
        print(json.dumps({"equal": bool(equal), "side": m}))
    elif kind == "v16":
        series_dir, f, n = sys.argv[4], sys.argv[5], int(sys.argv[6])
        imgs = sources(series_dir)
        raw = np.fromfile(f, dtype="<u2")
        dims = raw[:3].tolist()
        vol = raw[3:].reshape(dims[2], dims[1], dims[0])
        want = np.stack(imgs[:n]).astype(np.uint16)
        z, y, x = want.shape
        zb = (int(0.25 * z), int(0.75 * z)) if z > 15 else (0, z)
        box = np.sort(want[zb[0]:zb[1], int(0.25 * y):int(0.75 * y), int(0.25 * x):int(0.75 * x)].ravel())
        central = [int(box[0]), int(box[-1]), int(box[max(box.size // 2 - 1, 0)])]
        print(json.dumps({"dims": dims, "equal": bool(np.array_equal(vol, want)), "central": central}))
    sys.exit(0)

series("fmr", 64, 64, 2, 3, "img-{}.dcm")
series("rect", 64, 80, 2, 2, "rect-{}.dcm")
series("vmr", 64, 64, 5, 1, "anat-{}.dcm")
# More than 15 slices: the central box leaves the first and last quarter out.
series("vmr_tall", 64, 64, 20, 1, "tall-{}.dcm")
# Images as large as mosaics: the loader reads each next file ahead.
series("fmr_large", 768, 768, 4, 2, "big-{}.dcm")
series("vmr_large", 768, 768, 5, 1, "slab-{}.dcm")
print(json.dumps({
    "fmr_centres": [centre(0, 64, 64), centre(1, 64, 64)],
    "vmr_centres": [centre(0, 64, 64), centre(4, 64, 64)],
}))
