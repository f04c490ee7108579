#!/usr/bin/python3
"""Times the segmentation primitives beside scipy.ndimage on the same volume.

Usage: /usr/bin/python3 bench/compare_segmentation.py <build folder>

Runs <build>/bench/segmentation_bench with JSON output and times, in the same
run, ndimage.label + bincount (largest component), binary_dilation and
binary_erosion with the same ball (radius 1 and 2), binary_fill_holes and, for
the hemisphere propagation, binary_dilation of each of the two labels within
the white matter, on a 256^3 volume built by the same formula. Ours include copying the input volume
each iteration. Milliseconds, best of five.
"""

import subprocess
import sys
import timeit

import numpy as np
from scipy import ndimage
from bench_json import benchmark_runs  # noqa: E402


def run_benchmarks(program):
    result = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True)
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return {b["name"].replace("/real_time", ""): b["real_time"] * factors[b["time_unit"]]
            for b in benchmark_runs(result.stdout)}


def volume():
    n = 256
    z, y, x = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    r = np.sqrt((x - 128.0) ** 2 + (y - 120.0) ** 2 + (z - 130.0) ** 2)
    v = (5 + (x + y + z) % 50).astype(np.uint8)
    v[(x * 13 + y * 7 + z * 3) % 97 == 0] = 240
    v[(r < 90.0) & ((x * 7 + y * 3 + z * 5) % 23 != 0)] = 240
    return v


def ball(r):
    d = np.arange(-r, r + 1)
    z, y, x = np.meshgrid(d, d, d, indexing="ij")
    return np.sqrt((x * x + y * y + z * z).astype(np.float32)) <= np.float32(r)


def best_ms(fn, number=1):
    return min(timeit.repeat(fn, number=number, repeat=5)) / number * 1e3


def largest(v):
    lab, n = ndimage.label(v == 240)
    counts = np.bincount(lab.ravel())
    counts[0] = 0
    return lab == np.argmax(counts)


def hemisphere_labels(v):
    n = 256
    z, y, x = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    r = np.sqrt((x - 128.0) ** 2 + (y - 120.0) ** 2 + (z - 130.0) ** 2)
    wm = v == 240
    labels = np.zeros(v.shape, np.uint8)
    labels[(r < 60.0) & (z < 120) & wm] = 227
    labels[(r < 60.0) & (z > 136) & wm] = 234
    return labels, wm


_hemispheres = None


def propagation(v):
    global _hemispheres
    if _hemispheres is None:
        _hemispheres = hemisphere_labels(v)
    labels, wm = _hemispheres
    out = labels.copy()
    for label in (227, 234):
        grown = ndimage.binary_dilation(labels == label, structure=np.ones((3, 3, 3)), mask=wm)
        out[grown & (labels == 0)] = label
    return out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    ours = run_benchmarks(build + "/bench/segmentation_bench")
    v = volume()
    inside = v >= 240
    theirs = {
        "BM_LargestComponent": best_ms(lambda: largest(v)),
        "BM_Dilate/1": best_ms(lambda: ndimage.binary_dilation(inside, structure=ball(1))),
        "BM_Dilate/2": best_ms(lambda: ndimage.binary_dilation(inside, structure=ball(2))),
        "BM_Erode/1": best_ms(lambda: ndimage.binary_erosion(inside, structure=ball(1))),
        "BM_Erode/2": best_ms(lambda: ndimage.binary_erosion(inside, structure=ball(2))),
        "BM_FillHoles": best_ms(lambda: ndimage.binary_fill_holes(v == 240)),
        "BM_HemispherePropagation": best_ms(lambda: propagation(v)),
    }
    print(f"{'benchmark':24s} {'ours ms':>10s} {'scipy ms':>10s}")
    for name, t in theirs.items():
        print(f"{name:24s} {ours.get(name, float('nan')):10.1f} {t:10.1f}")


if __name__ == "__main__":
    main()
