#!/usr/bin/python3
"""Times the Laplace thickness measurement beside a numpy Jacobi.

Usage: /usr/bin/python3 bench/compare_thickness.py <build folder>

Runs <build>/bench/thickness_bench with JSON output: the whole measurement
(classes, 200 sweeps, gradient and paths) of a 256^3 two-sphere phantom on
every core and on one thread. In the same run numpy relaxes the same phantom
alone: 200 Jacobi sweeps over the grey-matter list by fancy indexing. Prints
milliseconds (best of three), the speed-up of all cores over numpy (at
least 4 is expected) and whether every core gave the floats of one thread.
"""

import subprocess
import sys
import timeit

import numpy as np
from bench_json import benchmark_runs  # noqa: E402


def run_benchmarks(program):
    result = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True)
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    out = {}
    for b in benchmark_runs(result.stdout):
        out[b["name"].replace("/real_time", "")] = (b["real_time"] * factors[b["time_unit"]], b.get("identical"))
    return out


def phantom(n=256):
    z, y, x = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    r = np.sqrt((x - 128.0) ** 2 + (y - 120.0) ** 2 + (z - 130.0) ** 2)
    return np.where(r <= 90.0, 150, np.where(r <= 96.0, 100, 50)).astype(np.float32)


def jacobi(c):
    n = c.shape[0]
    f = c.ravel().copy()
    idx = np.flatnonzero(f == 100)
    sy, sz = n, n * n
    for _ in range(200):
        f[idx] = (((((f[idx - 1] + f[idx + 1]) + f[idx - sy]) + f[idx + sy]) + f[idx - sz]) + f[idx + sz]) / np.float32(6)
    return f


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    ours = run_benchmarks(build + "/bench/thickness_bench")
    c = phantom()
    numpy_ms = min(timeit.repeat(lambda: jacobi(c), number=1, repeat=3)) * 1e3
    print(f"{'run':36s} {'ms':>10s}")
    print(f"{'numpy Jacobi, 200 sweeps':36s} {numpy_ms:10.1f}")
    labels = {"BM_LaplaceThickness/0/1": "ours, all cores, trilinear",
              "BM_LaplaceThickness/1/1": "ours, one thread, trilinear",
              "BM_LaplaceThickness/4/1": "ours, 4 threads, trilinear",
              "BM_LaplaceThickness/8/1": "ours, 8 threads, trilinear",
              "BM_LaplaceThickness/0/0": "ours, all cores, nearest voxel"}
    for name, label in labels.items():
        ms, identical = ours.get(name, (float("nan"), None))
        extra = "" if identical is None else ("  same floats as one thread" if identical == 1 else "  DIFFERS from one thread")
        print(f"{label:36s} {ms:10.1f}{extra}")
    all_cores = ours.get("BM_LaplaceThickness/0/1", (float("nan"), None))[0]
    print(f"speed-up of all cores over numpy: {numpy_ms / all_cores:.1f}x")


if __name__ == "__main__":
    main()
