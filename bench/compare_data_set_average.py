#!/usr/bin/python3
"""Times the VTC averaging beside numpy doing the same work in one run.

Usage: /usr/bin/python3 bench/compare_data_set_average.py <build folder>

Writes four VTCs of 300 volumes on a 58 x 40 x 46 grid, runs
data_set_average_bench on them and times numpy reading the four files,
taking floor(mean + 0.5) as int16 and writing the result.
"""
import os
import struct
import subprocess
import sys
import tempfile
import timeit

import numpy as np
from bench_json import benchmark_runs  # noqa: E402

V, DY, DZ, DX = 300, 58, 40, 46


def header():
    box = (57, 57 + 3 * DY, 52, 52 + 3 * DZ, 59, 59 + 3 * DX)
    return (struct.pack("<h", 2) + b"run.fmr\0<none>\0" + struct.pack("<8h", V, 3, *box)
            + struct.pack("<hfffhh", 1, 3000.0, 2.5, 1.25, 10, 0))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    d = tempfile.mkdtemp()
    head = header()
    rng = np.random.default_rng(57)
    files = []
    for i in range(1, 5):
        f = os.path.join(d, "run%d.vtc" % i)
        with open(f, "wb") as fh:
            fh.write(head + rng.integers(-2000, 2001, V * DY * DZ * DX).astype("<i2").tobytes())
        files.append(f)

    def average():
        s = sum(np.fromfile(f, dtype="<i2", offset=len(head)).astype(np.int32) for f in files)
        out = np.floor(s / np.float32(len(files)) + 0.5).astype("<i2")
        with open(os.path.join(d, "numpy.vtc"), "wb") as fh:
            fh.write(head + out.tobytes())

    env = dict(os.environ, CXZN_BENCH_VTC_DIR=d)
    r = subprocess.run([build + "/bench/data_set_average_bench", "--benchmark_format=json"], capture_output=True,
                       text=True, check=True, env=env)
    ours = {b["name"].split("/")[0]: b["real_time"] for b in benchmark_runs(r.stdout)}
    theirs = min(timeit.repeat(average, number=1, repeat=3)) * 1000
    print("%-24s %10s %10s" % ("", "ours ms", "numpy ms"))
    print("%-24s %10.1f %10.1f" % ("average four VTCs", ours["BM_AverageFourVtcs"], theirs))


if __name__ == "__main__":
    main()
