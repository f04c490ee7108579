#!/usr/bin/python3
"""Times the map group statistics beside scipy and numpy in one run.

Usage: /usr/bin/python3 bench/compare_map_combination.py <build folder>

Runs <build>/bench/map_combination_bench and times scipy.stats.ttest_ind
(axis=0, pooled variance) and numpy's mean over float32 arrays of the same
shapes: 2 x 10 maps of 128 x 160 x 128 and 40 maps of 58 x 40 x 46.
"""
import subprocess
import sys
import timeit

import numpy as np
import scipy.stats
from bench_json import benchmark_runs  # noqa: E402


def best_ms(f, repeat=3):
    return min(timeit.repeat(f, number=1, repeat=repeat)) * 1e3


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    r = subprocess.run([build + "/bench/map_combination_bench", "--benchmark_format=json"], capture_output=True,
                       text=True, check=True)
    ours = {b["name"].split("/")[0]: b["real_time"] for b in benchmark_runs(r.stdout)}
    rng = np.random.default_rng(52)
    large = rng.normal(size=(20, 128 * 160 * 128)).astype(np.float32)
    native = rng.normal(size=(40, 58 * 40 * 46)).astype(np.float32)
    rows = [
        ("two-group t 2x10 large", "BM_TwoGroupT_2x10_128x160x128",
         lambda: scipy.stats.ttest_ind(large[:10], large[10:], axis=0, equal_var=True)),
        ("average 20 large", "BM_Average_20_128x160x128", lambda: large.mean(axis=0)),
        ("two-group t 2x20 native", "BM_TwoGroupT_2x20_58x40x46",
         lambda: scipy.stats.ttest_ind(native[:20], native[20:], axis=0, equal_var=True)),
        ("average 40 native", "BM_Average_40_58x40x46", lambda: native.mean(axis=0)),
    ]
    print("%-28s %10s %12s" % ("", "ours ms", "numpy ms"))
    for label, name, f in rows:
        print("%-28s %10.1f %12.1f" % (label, ours[name], best_ms(f)))


if __name__ == "__main__":
    main()
