#!/usr/bin/python3
"""Times the sphere mapping and the spherical-map resampling beside scipy.

Usage: /usr/bin/python3 bench/compare_sphere_mapping.py <build folder>

Runs <build>/bench/sphere_mapping_bench, then on the same 163,842 sphere
points (the benchmark's icosphere, rebuilt here by subdividing an
icosahedron and projecting to radius 80) times scipy's cKDTree build and k = 1
query of the turned copy, and the k = 2 query of the 180 x 360 grid points
with the inverse-distance mix of four maps in numpy. Best of five runs.
"""

import json
import os
import subprocess
import sys
import timeit

import numpy as np
from scipy.spatial import cKDTree


def icosphere(levels):
    t = (1 + 5 ** 0.5) / 2
    v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
         (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2), (10, 7, 6),
         (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10),
         (8, 6, 7), (9, 8, 1)]
    v = [np.array(p, float) / np.linalg.norm(p) for p in v]
    for _ in range(levels):
        mid = {}
        def m(a, b):
            k = (min(a, b), max(a, b))
            if k not in mid:
                p = v[a] + v[b]
                v.append(p / np.linalg.norm(p))
                mid[k] = len(v) - 1
            return mid[k]
        nf = []
        for a, b, c in f:
            ab, bc, ca = m(a, b), m(b, c), m(c, a)
            nf += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        f = nf
    return 128 + 80 * np.array(v)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "sphere_mapping_bench")
    out = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True)
    # "BM_MapSphereOntoTurnedCopy/0" runs on all cores, ".../1" on one.
    ours = {"/".join(b["name"].split("/")[:2]).replace("/real_time", ""): b["real_time"]
            for b in json.loads(out.stdout)["benchmarks"]}
    p = icosphere(7)
    a = np.radians(3.0)
    turned = p.copy()
    x, y = p[:, 0] - 128, p[:, 1] - 128
    turned[:, 0], turned[:, 1] = 128 + np.cos(a) * x - np.sin(a) * y, 128 + np.sin(a) * x + np.cos(a) * y
    maps = np.sin(0.05 * np.arange(1, 5)[:, None] * p[None, :, 0]).astype(np.float32)
    th = np.radians(np.arange(180.0))[:, None]
    ph = np.radians(np.arange(360.0))[None, :]
    grid = np.stack([128 + 80 * np.sin(th) * np.cos(ph), 128 + 80 * np.sin(th) * np.sin(ph),
                     np.broadcast_to(128 + 80 * np.cos(th), (180, 360))], -1).reshape(-1, 3)

    def mapping():
        cKDTree(p).query(turned, k=1)

    def resampling():
        d, i = cKDTree(p).query(grid, k=2, workers=-1)
        return (d[:, 1] * maps[:, i[:, 0]] + d[:, 0] * maps[:, i[:, 1]]) / (d[:, 0] + d[:, 1])

    rows = [("map 163,842-vertex sphere onto turned copy", ours.get("BM_MapSphereOntoTurnedCopy/0"), mapping),
            ("  the same on one thread", ours.get("BM_MapSphereOntoTurnedCopy/1"), mapping),
            ("resample 4 maps into 180 x 360 grids", ours.get("BM_ResampleFourMapsIntoGrids"), resampling)]
    print("%-46s %10s %10s" % ("", "ours ms", "scipy ms"))
    for name, mine, theirs in rows:
        t = min(timeit.repeat(theirs, number=1, repeat=5)) * 1e3
        print("%-46s %10.1f %10.1f" % (name, mine, t))


if __name__ == "__main__":
    main()
