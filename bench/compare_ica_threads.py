#!/usr/bin/python3
"""What four processors give the ICA data reduction and the spatial ICA's
whole decomposition, beside what they give the tensor fit (the machine's
yardstick), in one run.

Usage: /usr/bin/python3 bench/compare_ica_threads.py <build folder> [first cpu]

Each bench runs pinned with taskset to processor `first cpu` (default 0) on
one thread and to first cpu .. first cpu + 3 on four, beside diffusion_bench's
BM_FitTensorsOLS pinned the same way; all runs take turns five times. The
table gives medians in milliseconds, each row's gain on four processors
(one-processor time / four-processor time), the yardstick's gain and the
row's gain as a share of it, then the stages of the four-processor runs
beside those of the one-processor runs, with the load average before and
after.
"""

import json
import os
import subprocess
import sys

FACTORS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

# label, program, filter on one processor, filter on four
ROWS = [
    ("ica kernels, 60000 x 300, 30", "multivariate_bench",
     "^BM_SpatialIca_60000x300_30/1/", "^BM_SpatialIca_60000x300_30/4/"),
    ("ica reduction, 60000 x 200", "multivariate_bench",
     "^BM_IcaReduction_60000/200/1/", "^BM_IcaReduction_60000/200/4/"),
    ("ica reduction, 60000 x 400", "multivariate_bench",
     "^BM_IcaReduction_60000/400/1/", "^BM_IcaReduction_60000/400/4/"),
    ("ica reduction, 60000 x 600", "multivariate_bench",
     "^BM_IcaReduction_60000/600/1/", "^BM_IcaReduction_60000/600/4/"),
]
YARDSTICK = ("tensor fit 96x96x60 x 31", "diffusion_bench", "BM_FitTensorsOLS", "BM_FitTensorsOLS")
STAGES = ("centring_ms", "covariance_ms", "eigen_ms", "whitening_ms", "fastica_ms", "maps_ms")


def run(program, cpus, pattern):
    out = subprocess.run(["taskset", "-c", cpus, program, "--benchmark_format=json",
                          "--benchmark_filter=" + pattern, "--benchmark_min_time=0.3"],
                         capture_output=True, text=True, check=True).stdout
    found = json.loads(out)["benchmarks"]
    if len(found) != 1:
        sys.exit("%s: %d benches match %s" % (program, len(found), pattern))
    b = found[0]
    return b["real_time"] * FACTORS[b["time_unit"]], {s: b[s] for s in STAGES if s in b}


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    first = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    one, four = str(first), "%d-%d" % (first, first + 3)
    before = os.getloadavg()
    times, stages = {}, {}
    for _ in range(5):
        for label, program, f1, f4 in [YARDSTICK] + ROWS:
            path = os.path.join(build, "bench", program)
            for cpus, pattern, threads in ((one, f1, 1), (four, f4, 4)):
                t, s = run(path, cpus, pattern)
                times.setdefault((label, threads), []).append(t)
                for name, value in s.items():
                    stages.setdefault((label, threads, name), []).append(value)
    print("load average before: %.1f %.1f %.1f, after: %.1f %.1f %.1f on %d processors"
          % (before + os.getloadavg() + (os.cpu_count(),)))
    print("%-32s %11s %11s %7s %7s %s" % ("", "1 cpu", "4 cpus", "gain", "yard", "share"))
    yard = median(times[(YARDSTICK[0], 1)]) / median(times[(YARDSTICK[0], 4)])
    for label, *_ in [YARDSTICK] + ROWS:
        a, b = median(times[(label, 1)]), median(times[(label, 4)])
        share = "(the yardstick)" if label == YARDSTICK[0] else "%.2f" % (a / b / yard)
        print("%-32s %8.1f ms %8.1f ms  x%.2f  x%.2f  %s" % (label, a, b, a / b, yard, share))
        parts = ["%s %.1f/%.1f" % (name[:-3], median(stages[(label, 1, name)]), median(stages[(label, 4, name)]))
                 for name in STAGES if (label, 1, name) in stages]
        if parts:
            print("%-32s %s" % ("  stages ms, 1 / 4 cpus:", ", ".join(parts)))


if __name__ == "__main__":
    main()
