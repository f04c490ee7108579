#!/usr/bin/python3
"""Times the intensity tools beside numpy/scipy on the same 256^3 volume.

Usage: /usr/bin/python3 bench/compare_intensity.py <build folder>

Runs <build>/bench/intensity_bench with JSON output and times, in the same
run: three scipy.ndimage.correlate1d passes on uint8 (the Gaussian mode's
work), numpy summing the 125 shifted copies with the sigma filter's rule
(FWHM 2, threshold 30), and numpy.bincount over cube indices (edge 20).
Ours include copying the input volume each iteration. Milliseconds, best of three.
"""

import sys
import timeit

import numpy as np
from scipy import ndimage

from compare_segmentation import run_benchmarks


def volume():
    n = 256
    z, y, x = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    r = np.sqrt((x - 128.0) ** 2 + (y - 120.0) ** 2 + (z - 130.0) ** 2)
    return np.where(r < 90.0, 100 + (x * 7 + y * 3 + z) % 60, 5 + (x + y + z) % 20).astype(np.uint8)


def gaussian(v):
    sigma = 2 / np.sqrt(8 * np.log(2))
    d = np.arange(-2, 3)
    w = np.exp(-d * d / (2 * sigma * sigma))
    w /= w.sum()
    a = v
    for axis in (2, 1, 0):
        a = ndimage.correlate1d(a, w, axis=axis, output=np.uint8, mode="nearest")
    return a


def sigma_filter(v):
    sigma = np.float32(2 / np.sqrt(8 * np.log(2)))
    c = v.astype(np.int16)
    s = np.zeros(v.shape, dtype=np.float32)
    pad = np.pad(c, 2, mode="edge")
    n = v.shape[0]
    for dz in range(-2, 3):
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                w = np.float32(np.exp(-(dx * dx + dy * dy + dz * dz) / (2 * sigma * sigma)))
                u = pad[2 + dz:2 + dz + n, 2 + dy:2 + dy + n, 2 + dx:2 + dx + n]
                s += w * np.where(np.abs(u - c) < 30, u, c)
    return s


def cube_histograms(v):
    n, s = v.shape[0], 20
    k = n // s
    z, y, x = np.meshgrid(np.arange(k * s), np.arange(k * s), np.arange(k * s), indexing="ij")
    cube = (x // s + (y // s) * k + (z // s) * k * k).astype(np.int64)
    w = v[:k * s, :k * s, :k * s].astype(np.int64)
    return lambda: np.bincount((cube * 226 + np.maximum(w, 10)).ravel(), minlength=k ** 3 * 226)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    ours = run_benchmarks(build + "/bench/intensity_bench")
    v = volume()
    count = cube_histograms(v)
    theirs = {
        "BM_GaussianModeAllCores": min(timeit.repeat(lambda: gaussian(v), number=1, repeat=3)) * 1e3,
        "BM_SigmaFilterAllCores": min(timeit.repeat(lambda: sigma_filter(v), number=1, repeat=3)) * 1e3,
        "BM_CubeHistograms": min(timeit.repeat(count, number=1, repeat=3)) * 1e3,
    }
    for name, ms in theirs.items():
        print(f"{name:28s} ours {ours[name]:9.1f} ms   numpy {ms:9.1f} ms")


if __name__ == "__main__":
    main()
