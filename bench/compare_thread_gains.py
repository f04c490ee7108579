#!/usr/bin/python3
"""What four processors give the threaded paths, beside what they give the
tensor fit (the machine's yardstick), in one run.

Usage: /usr/bin/python3 bench/compare_thread_gains.py <build folder> [first cpu] [row ...]

Each row's bench runs pinned with taskset to processor first cpu (default 0)
and to first cpu .. first cpu + 3, beside diffusion_bench's BM_FitTensorsOLS
pinned the same way; benches that take as many threads as they may use run
with one filter, the others with their 1- and 4-thread arguments. All runs
take turns five times; the table gives medians in milliseconds, each path's
gain on four processors, the yardstick's gain and the path's gain as a share
of it, and the stages a bench counts (its "_ms" counters) on one and on four
processors, with the load average before and after. Name rows (their first
word) to run only those.
"""

import os
import subprocess
import sys
from bench_json import benchmark_runs  # noqa: E402

FACTORS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

# label, program, filter on one processor, filter on four
ROWS = [
    ("mesh smoothing, 150 iterations", "morphing_bench",
     "BM_Smooth150IterationsOfTheRippledSphere/1/", "BM_Smooth150IterationsOfTheRippledSphere/4/"),
    ("vtc smoothing, 64x64x30 x 200", "preprocessing_bench", "gauss3D/one/", "gauss3D/four/"),
    ("sigma filter", "intensity_bench", "BM_SigmaFilterAllCores", "BM_SigmaFilterAllCores"),
    ("ica kernels, 60000 x 300, 30", "multivariate_bench",
     "^BM_SpatialIca_60000x300_30/1/", "^BM_SpatialIca_60000x300_30/4/"),
    ("ica reduction, 60000 x 200", "multivariate_bench",
     "^BM_IcaReduction_60000/200/1/", "^BM_IcaReduction_60000/200/4/"),
    ("ica reduction, 60000 x 400", "multivariate_bench",
     "^BM_IcaReduction_60000/400/1/", "^BM_IcaReduction_60000/400/4/"),
    ("ica reduction, 60000 x 600", "multivariate_bench",
     "^BM_IcaReduction_60000/600/1/", "^BM_IcaReduction_60000/600/4/"),
    ("fmr smoothing file, 200, format 2", "fmr_smoothing_bench",
     "BM_SmoothFmrGaussFile/200/2/", "BM_SmoothFmrGaussFile/200/2/"),
    ("fmr smoothing file, 200, format 3", "fmr_smoothing_bench",
     "BM_SmoothFmrGaussFile/200/3/", "BM_SmoothFmrGaussFile/200/3/"),
]
YARDSTICK = ("tensor fit 96x96x60 x 31", "diffusion_bench", "BM_FitTensorsOLS", "BM_FitTensorsOLS")


def run(program, cpus, pattern):
    out = subprocess.run(["taskset", "-c", cpus, program, "--benchmark_format=json",
                          "--benchmark_filter=" + pattern, "--benchmark_min_time=0.3"],
                         capture_output=True, text=True, check=True).stdout
    found = benchmark_runs(out)
    if len(found) != 1:
        sys.exit("%s: %d benches match %s" % (program, len(found), pattern))
    b = found[0]
    return b["real_time"] * FACTORS[b["time_unit"]], {k: v for k, v in b.items() if k.endswith("_ms")}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    first = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    wanted = [w.lower() for w in sys.argv[3:]]
    rows = [r for r in ROWS if not wanted or r[0].split()[0] in wanted]
    one, four = str(first), "%d-%d" % (first, first + 3)
    before = os.getloadavg()
    times, stages = {}, {}
    for _ in range(5):
        for label, program, f1, f4 in [YARDSTICK] + rows:
            path = os.path.join(build, "bench", program)
            for cpus, pattern, threads in ((one, f1, 1), (four, f4, 4)):
                t, counted = run(path, cpus, pattern)
                times.setdefault((label, threads), []).append(t)
                for name, value in counted.items():
                    stages.setdefault((label, name), {}).setdefault(threads, []).append(value)
    med = lambda t: sorted(t)[len(t) // 2]
    print("load average before: %.1f %.1f %.1f, after: %.1f %.1f %.1f on %d processors"
          % (before + os.getloadavg() + (os.cpu_count(),)))
    print("%-36s %11s %11s %7s %s" % ("", "1 cpu", "4 cpus", "gain", "share of the yardstick"))
    yard = med(times[(YARDSTICK[0], 1)]) / med(times[(YARDSTICK[0], 4)])
    for label, *_ in [YARDSTICK] + rows:
        a, b = med(times[(label, 1)]), med(times[(label, 4)])
        share = "(the yardstick)" if label == YARDSTICK[0] else "%.2f" % (a / b / yard)
        print("%-36s %8.1f ms %8.1f ms  x%.2f  %s" % (label, a, b, a / b, share))
        parts = ["%s %.1f/%.1f" % (name[:-3], med(v[1]), med(v[4]))
                 for (row, name), v in stages.items() if row == label and 1 in v and 4 in v]
        if parts:
            print("%-36s %s" % ("  stages ms, 1 / 4 cpus:", ", ".join(parts)))


if __name__ == "__main__":
    main()
