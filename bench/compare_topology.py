#!/usr/bin/python3
"""Times the bridge removal beside scipy on the same 256^3 volume.

Usage: /usr/bin/python3 bench/compare_topology.py <build folder>

Runs <build>/bench/topology_bench with JSON output and times, in the same run,
scipy.ndimage.distance_transform_cdt(metric='taxicab') of the object plus
ndimage.label of the object and of the background, on the ball with 20
handles built by the same formula. The bridge removal should stay within 10x.
Milliseconds, best of three.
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
    return {b["name"].replace("/real_time", "").split("/")[0]: b["real_time"] * factors[b["time_unit"]]
            for b in benchmark_runs(result.stdout)}


def torus(x, y, z, cx, cy, cz, R, r):
    d = np.hypot(x - cx, y - cy) - R
    return d * d + (z - cz) ** 2 <= r * r


def handled_ball():
    z, y, x = np.meshgrid(*(np.arange(256.0),) * 3, indexing="ij")
    c = 128.0
    obj = np.sqrt((x - c) ** 2 + (y - c) ** 2 + (z - c) ** 2) <= 80.0
    rr = np.sqrt(80.0 ** 2 - 40.0 ** 2)
    for k in range(10):
        a = 2.0 * np.pi * k / 10.0
        obj |= torus(x, y, z, c + 80.0 * np.cos(a), c + 80.0 * np.sin(a), c, 10.0, 3.0)
        obj |= torus(x, y, z, c + rr * np.cos(a), c + rr * np.sin(a), c + 40.0, 10.0, 3.0)
    return obj


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    ours = run_benchmarks(build + "/bench/topology_bench")
    obj = handled_ball()

    def scipy_work():
        ndimage.distance_transform_cdt(obj, metric="taxicab")
        ndimage.label(obj)
        ndimage.label(~obj)

    theirs = min(timeit.repeat(scipy_work, number=1, repeat=3)) * 1e3
    mine = ours["BM_BridgeRemoval256"]
    print(f"{'bridge removal 256^3, 20 handles':40s} {mine:10.1f} ms")
    print(f"{'scipy cdt + 2 labels':40s} {theirs:10.1f} ms")
    print(f"{'ratio':40s} {mine / theirs:10.2f} x")
    if "BM_BridgeRemoval512Frame" in ours:
        print(f"{'bridge removal in a 512^3 frame':40s} {ours['BM_BridgeRemoval512Frame']:10.1f} ms")


if __name__ == "__main__":
    main()
