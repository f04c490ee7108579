#!/usr/bin/python3
"""Times the 3-D Gaussian of one volume beside scipy.ndimage.

Usage: /usr/bin/python3 bench/compare_gauss3d.py <build folder> [first cpu]

For 64x64x24, 128^3 and 256^3 (FWHM 2 voxels, five weights on each axis):
preprocessing_bench's BM_Gauss3DVolume on 1, 2, 4 and 8 threads, pinned with
taskset to processors first cpu .. first cpu + threads - 1 (default 0), and
three scipy.ndimage.correlate1d passes on float32 (mode "nearest") pinned to
the first of them. Ours and scipy take turns five times; medians of five in
milliseconds, with the load average before and after.
"""

import os
import subprocess
import sys
import timeit

import numpy as np
import scipy.ndimage
from bench_json import benchmark_runs  # noqa: E402

SIZES = [(64, 64, 24), (128, 128, 128), (256, 256, 256)]
THREADS = [1, 2, 4, 8]


def ours_once(program, first_cpu):
    """One thread pinned to first_cpu alone, more threads to first_cpu .. first_cpu + 7."""
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    times = {}
    for cpus, pattern in ((str(first_cpu), "/1/"), ("%d-%d" % (first_cpu, first_cpu + max(THREADS) - 1), "/[248]/")):
        out = subprocess.run(["taskset", "-c", cpus, program, "--benchmark_format=json",
                              "--benchmark_filter=BM_Gauss3DVolume/.*" + pattern, "--benchmark_min_time=0.3"],
                             capture_output=True, text=True, check=True).stdout
        times.update({b["name"].split("/real_time")[0]: b["real_time"] * factors[b["time_unit"]]
                      for b in benchmark_runs(out)})
    return times


def weights():
    sigma = 2 / np.sqrt(8 * np.log(2))
    d = np.arange(-2, 3)
    w = np.exp(d * d / (sigma * -2 * sigma)).astype(np.float32)
    return w / w.sum()


def scipy_ms(shape):
    rng = np.random.default_rng(4)
    v = rng.integers(0, 2000, size=(shape[2], shape[1], shape[0])).astype(np.float32)
    w = weights()

    def run():
        a = v
        for axis in (2, 1, 0):
            a = scipy.ndimage.correlate1d(a, w, axis=axis, mode="nearest")
        return a

    number = max(1, int(2e6 / v.size))
    return timeit.timeit(run, number=number) / number * 1e3


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "preprocessing_bench")
    first_cpu = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    before = os.getloadavg()
    ours, theirs = {}, {s: [] for s in SIZES}
    os.sched_setaffinity(0, {first_cpu})
    for _ in range(5):
        for name, ms in ours_once(program, first_cpu).items():
            ours.setdefault(name, []).append(ms)
        for s in SIZES:
            theirs[s].append(scipy_ms(s))
    med = lambda t: sorted(t)[len(t) // 2]
    print("load average before: %.1f %.1f %.1f, after: %.1f %.1f %.1f on %d processors"
          % (before + os.getloadavg() + (os.cpu_count(),)))
    for s in SIZES:
        ref = med(theirs[s])
        one = med(ours["BM_Gauss3DVolume/%d/%d/%d/1" % s])
        row = ["%dx%dx%d scipy %8.2f ms" % (s + (ref,))]
        for t in THREADS:
            ms = med(ours["BM_Gauss3DVolume/%d/%d/%d/%d" % (s + (t,))])
            row.append("%d: %8.2f ms (%.2fx scipy, %.2fx over one)" % (t, ms, ms / ref, one / ms))
        print("\n    ".join(row))


if __name__ == "__main__":
    main()
