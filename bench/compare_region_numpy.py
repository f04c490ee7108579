#!/usr/bin/python3
"""Times the region means of region_time_courses_bench beside numpy.

Usage: /usr/bin/python3 bench/compare_region_numpy.py <build folder>

Runs <build>/bench/region_time_courses_bench with its files in a temporary
folder, then reads the same files with numpy memmap and fancy indexing and
prints both in milliseconds with their ratio (the target: 1.5 or less).
"""

import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np
from bench_json import benchmark_runs  # noqa: E402

R, C, S, V, SLICE = 64, 64, 20, 300, 10
ROWS, COLS = np.meshgrid(np.arange(20, 40), np.arange(10, 35), indexing="ij")
ROWS, COLS = ROWS.ravel(), COLS.ravel()


def best_ms(stmt, number=20):
    return min(timeit.repeat(stmt, number=number, repeat=5)) / number * 1e3


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "region_time_courses_bench")
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True,
                             env=dict(os.environ, CXZN_BENCH_DIR=d)).stdout
        factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
        ours = {b["name"]: b["real_time"] * factors[b["time_unit"]] for b in benchmark_runs(out)}
        f1 = os.path.join(d, "f1_%d.stc" % SLICE)
        f2 = os.path.join(d, "f2.stc")
        vtc = os.path.join(d, "bench.vtc")
        cluster = np.loadtxt(os.path.join(d, "cluster.txt"), dtype=np.int64)
        header = 2 + len("bench.fmr") + 1 + len("<none>") + 1 + 16 + 18

        def stc1():
            m = np.memmap(f1, "<u2", "r", offset=4).reshape(V, R, C)
            return m[:, ROWS, COLS].mean(axis=1, dtype=np.float32)

        def stc2():
            m = np.memmap(f2, "<u2", "r").reshape(S, V, R, C)
            return m[SLICE - 1][:, ROWS, COLS].mean(axis=1, dtype=np.float32)

        def vtc_mean():
            m = np.memmap(vtc, "<u2", "r", offset=header).reshape(-1, V)
            return m[cluster].mean(axis=0, dtype=np.float32)

        theirs = {
            "BM_RectangleFromStc/1": ("500-pixel rectangle, STC format 1", best_ms(stc1)),
            "BM_RectangleFromStc/2": ("500-pixel rectangle, STC format 2", best_ms(stc2)),
            "BM_ClusterFromVtc": ("2,000-voxel cluster, VTC", best_ms(vtc_mean)),
        }
    print(f"{'benchmark':<24} {'ours ms':>9} {'numpy ms':>9}  {'ratio':>6}  case")
    for name, (label, t) in theirs.items():
        if name in ours:
            print(f"{name:<24} {ours[name]:>9.3f} {t:>9.3f}  {ours[name] / t:>6.2f}  {label}")


if __name__ == "__main__":
    main()
