#!/usr/bin/python3
"""Times the region means of time_course_regions_bench beside numpy.

Usage: /usr/bin/python3 bench/compare_time_course_numpy.py <build folder>

Runs <build>/bench/time_course_regions_bench with its files in a temporary
folder, then reads the same VTC with numpy memmap and fancy indexing for the
same 10 regions of 500 voxels and prints both in milliseconds with their
ratio (the target: 2 or less).
"""

import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np
from bench_json import benchmark_runs  # noqa: E402

V = 300


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "time_course_regions_bench")
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True,
                             env=dict(os.environ, CXZN_BENCH_DIR=d)).stdout
        factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
        ours = {b["name"]: b["real_time"] * factors[b["time_unit"]] for b in benchmark_runs(out)}
        with open(os.path.join(d, "regions.txt")) as f:
            header = int(f.readline())
            regions = [np.array(line.split(), dtype=np.int64) for line in f if line.strip()]
        vtc = os.path.join(d, "bench.vtc")

        def means():
            m = np.memmap(vtc, "<i2", "r", offset=header).reshape(-1, V)
            return [m[r].mean(axis=0, dtype=np.float64) for r in regions]

        theirs = min(timeit.repeat(means, number=20, repeat=5)) / 20 * 1e3
    name = "BM_TenRegionsFromVtcFile"
    print(f"{'benchmark':<26} {'ours ms':>9} {'numpy ms':>9}  {'ratio':>6}")
    print(f"{name:<26} {ours[name]:>9.3f} {theirs:>9.3f}  {ours[name] / theirs:>6.2f}")


if __name__ == "__main__":
    main()
