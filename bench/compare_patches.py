#!/usr/bin/python3
"""Times patches_bench beside numpy.

Usage: /usr/bin/python3 bench/compare_patches.py <build folder>

Runs <build>/bench/patches_bench with its files in a temporary folder; then
numpy averages the same 10 patches of 2,000 vertices by fancy indexing a
memmap of the same MTC file (target ratio 1.5 or less), the POI file is read
beside a plain read of it (target 2 or less), and probability maps of 10
areas x 20 subjects on the 163,842-vertex sphere beside np.add.at over the
same vertex lists (target 1 or less).
"""

import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np
from bench_json import benchmark_runs  # noqa: E402

T = 300


def best_ms(stmt, number=1, repeat=5):
    return min(timeit.repeat(stmt, number=number, repeat=repeat)) / number * 1e3


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "patches_bench")
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True,
                             env=dict(os.environ, CXZN_BENCH_DIR=d)).stdout
        factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
        ours = {b["name"].split("/")[0]: b["real_time"] * factors[b["time_unit"]]
                for b in benchmark_runs(out)}
        patches = [np.array(line.split(), dtype=np.int64)
                   for line in open(os.path.join(d, "patches.txt")) if line.strip()]
        header = 4 + 8 + len("bench.vtc") + 1 + 1 + 25

        def patch_means():
            m = np.memmap(os.path.join(d, "bench.mtc"), "<f4", "r", offset=header).reshape(-1, T)
            return [m[p].mean(axis=0) for p in patches]

        numpy_ms = best_ms(patch_means, 5)
        mine = ours["BM_PoiMeansFromMtcOnDisk"]
        print("%-44s %10s %10s %7s" % ("", "ours ms", "other ms", "ratio"))
        print("%-44s %10.2f %10.2f %7.2f" % ("10 patches of 2,000 vertices (numpy memmap)", mine, numpy_ms,
                                             mine / numpy_ms))
        poi, plain = ours["BM_ReadPoiFile254"], ours["BM_PlainReadPoiFile254"]
        print("%-44s %10.2f %10.2f %7.2f" % ("POI file of 254 patches (plain read)", poi, plain, poi / plain))
        lists = [np.array(line.split(), dtype=np.int64)
                 for line in open(os.path.join(d, "areas.txt")) if line.strip()]
        V = 163842

        def probability():
            maps = []
            for a in range(10):
                P = np.zeros(V)
                for s in range(20):
                    np.add.at(P, np.unique(lists[a * 20 + s]), 1)
                maps.append((P / 20 * 100).astype(np.float32))
            return maps

        numpy_ms = best_ms(probability, 1, 3)
        mine = ours["BM_ProbabilityMaps10x20"]
        print("%-44s %10.2f %10.2f %7.2f" % ("probability maps 10 x 20 (np.add.at)", mine, numpy_ms, mine / numpy_ms))


if __name__ == "__main__":
    main()
