#!/usr/bin/python3
"""Times the probability map of 200 maps of 58 x 40 x 46 beside numpy.

Usage: /usr/bin/python3 bench/compare_probability_map.py <build folder>

Writes the maps and their thresholds to a temporary file, runs
<build>/bench/probability_map_bench on it and times numpy's
((x > thr).sum(0) * 100 / n).astype(float32) on the same arrays.
"""
import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np
from bench_json import benchmark_runs  # noqa: E402


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rng = np.random.default_rng(53)
    n = 200
    x = rng.normal(0.0, 2.0, size=(n, 58 * 40 * 46)).astype(np.float32)
    thr = rng.uniform(1.0, 3.0, size=(n, 1)).astype(np.float32)
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "maps.raw")
        with open(path, "wb") as f:
            f.write(thr.tobytes())
            f.write(x.tobytes())
        r = subprocess.run([build + "/bench/probability_map_bench", "--maps=" + path, "--benchmark_format=json"],
                           capture_output=True, text=True, check=True)
    ours = benchmark_runs(r.stdout)[0]["real_time"]
    theirs = min(timeit.repeat(lambda: ((x > thr).sum(0) * 100 / n).astype(np.float32), number=1, repeat=5)) * 1e3
    print("%-28s %10s %12s" % ("", "ours ms", "numpy ms"))
    print("%-28s %10.2f %12.2f" % ("probability map 200 native", ours, theirs))
    return 0 if ours <= theirs else 1


if __name__ == "__main__":
    sys.exit(main())
