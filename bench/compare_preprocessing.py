#!/usr/bin/python3
"""Times the preprocessing engines beside scipy/numpy doing the same work.

Usage: /usr/bin/python3 bench/compare_preprocessing.py <build folder>

Runs <build>/bench/preprocessing_bench with JSON output and times the
counterparts on a run of 64 x 64 x 30 voxels x 200 volumes: three
scipy.ndimage.correlate1d passes per volume, scipy.ndimage.affine_transform
order 1 of one volume, CubicSpline along time, polyfit detrending, rfft
high-pass and lstsq basis regression along time.
"""

import os
import subprocess
import sys
import timeit

import numpy as np
import scipy.ndimage
from scipy.interpolate import CubicSpline
from bench_json import benchmark_runs  # noqa: E402

X, Y, Z, V = 64, 64, 30, 200


def ours(build):
    program = os.path.join(build, "bench", "preprocessing_bench")
    out = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
    return {b["name"].split("/real_time")[0]: b["real_time"] for b in benchmark_runs(out)}


def best_ms(stmt, number=1):
    return min(timeit.repeat(stmt, number=number, repeat=3)) / number * 1e3


def reference():
    rng = np.random.default_rng(1)
    run = rng.normal(800, 100, size=(V, Z, Y, X)).astype(np.float32)
    w = np.array([1, 8, 16, 8, 1], np.float32) / 34

    def gauss():
        for v in range(V):
            a = run[v]
            for ax in (2, 1, 0):
                a = scipy.ndimage.correlate1d(a, w, axis=ax, mode="nearest")

    vol = run[0]
    courses = run.reshape(V, -1)
    t = np.arange(V)
    X_dct = np.column_stack([np.cos((2 * t + 1) * np.pi * j / (2 * V)) for j in range(1, 6)] + [np.ones(V)])

    def detrend():
        b, a = np.polyfit(t, courses, 1)
        return courses - (a + np.outer(t, b))

    def fft_hp():
        F = np.fft.rfft(courses, n=256, axis=0)
        F[1:4] = 0
        return np.fft.irfft(F, n=256, axis=0)

    def dct_hp():
        beta = np.linalg.lstsq(X_dct, courses, rcond=None)[0]
        return courses - X_dct @ beta

    def cubic():
        for z in range(Z):
            CubicSpline(t, run[:, z].reshape(V, -1), bc_type="clamped", axis=0)(t[1:] - 0.4)

    m = np.eye(3) * 0.99
    return {
        "gauss3D/one": ("correlate1d x3 per volume, 200 volumes", best_ms(gauss)),
        "gauss3D/eight": ("the same (aim ratio <= 0.25)", best_ms(gauss)),
        "trilinearReslice/one": ("affine_transform order 1, one volume", best_ms(
            lambda: scipy.ndimage.affine_transform(vol, m, offset=0.3, order=1), 20)),
        "cubicSliceTiming/one": ("CubicSpline clamped along time, 30 slices", best_ms(cubic)),
        "detrend/one": ("polyfit along time", best_ms(detrend)),
        "fftHighPass/one": ("rfft high-pass along time", best_ms(fft_hp)),
        "dctHighPass/one": ("lstsq DCT basis along time", best_ms(dct_hp)),
        "temporalGauss/one": ("correlate1d along time", best_ms(
            lambda: scipy.ndimage.correlate1d(courses, w, axis=0, mode="nearest"))),
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    mine = ours(sys.argv[1])
    print(f"{'benchmark':<24} {'ours ms':>10} {'scipy ms':>10}  {'ratio':>6}  reference")
    for name, (label, theirs) in reference().items():
        if name in mine:
            print(f"{name:<24} {mine[name]:>10.2f} {theirs:>10.2f}  {mine[name] / theirs:>6.2f}  {label}")
    for name in ("motionFit/one", "motionFit/eight", "trilinearReslice/eight"):
        if name in mine:
            print(f"{name:<24} {mine[name]:>10.2f}")


if __name__ == "__main__":
    main()
