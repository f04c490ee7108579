#!/usr/bin/python3
"""Runs the one-thread 3-D Gaussian in many fresh processes: one speed or two?

Usage: /usr/bin/python3 bench/compare_gauss_fresh.py <build folder> [processes] [cpu]

For 128^3 and 256^3 at FWHM 2 and 4 voxels, preprocessing_bench's
BM_Gauss3DOneThread in `processes` (20) fresh processes each, pinned with
taskset to processor `cpu` (default 0), the sizes taking turns after one
round that is not counted (it wakes the processor from idle). Each process
times five runs of its own (0.1 s each) and gives their median and their
best. The table gives, over the processes, the fastest, median and slowest
of the medians in milliseconds and slowest / fastest (goal <= 1.25); then
the same ratio of the bests, and the largest slowest / fastest of the five
runs within one process. Where one process's own runs spread as widely as
the processes do, the spread comes from the machine (other work on the
processor, its caches or memory), not from where a process put its buffers.
The last row, 64 x 64 x 24 (BM_Gauss3DVolume on one thread), never leaves the
processor's own cache: its spread is the processor's speed alone.
"""

import os
import subprocess
import sys
from bench_json import benchmark_runs  # noqa: E402

CASES = [(128, 2), (128, 4), (256, 2), (256, 4)]
# 64 x 64 x 24 at FWHM 2 on one thread: its volume stays in the processor's
# own cache, so its spread is the processor's alone.
YARDSTICK = (64, 2)


def name(n, fwhm):
    if (n, fwhm) == YARDSTICK:
        return "BM_Gauss3DVolume/64/64/24/1/real_time$"
    return "BM_Gauss3DOneThread/%d/%d/real_time$" % (n, fwhm)


def once(program, cpu, n, fwhm):
    out = subprocess.run(["taskset", "-c", str(cpu), program, "--benchmark_format=json",
                          "--benchmark_filter=" + name(n, fwhm),
                          "--benchmark_min_time=0.1", "--benchmark_repetitions=5"],
                         capture_output=True, text=True, check=True).stdout
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    runs = sorted(b["real_time"] * factors[b["time_unit"]] for b in benchmark_runs(out)
                  if b.get("run_type") == "iteration")
    if len(runs) != 5 or not all(ms > 0 for ms in runs):
        sys.exit("not five times for %d/%d: %r" % (n, fwhm, runs))
    return runs


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "preprocessing_bench")
    processes = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    cpu = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    before = os.getloadavg()
    times = {c: [] for c in CASES + [YARDSTICK]}
    # One round first, not counted: it wakes the processor from idle.
    for n, fwhm in CASES:
        once(program, cpu, n, fwhm)
    for _ in range(processes):
        for n, fwhm in CASES + [YARDSTICK]:
            times[(n, fwhm)].append(once(program, cpu, n, fwhm))
    print("load average before: %.1f %.1f %.1f, after: %.1f %.1f %.1f on %d processors"
          % (before + os.getloadavg() + (os.cpu_count(),)))
    print("%-15s %30s %9s %11s %9s" % ("", "medians of the processes", "", "bests", "within"))
    print("%-15s %9s %9s %9s %9s %11s %9s" % ("volume", "fastest", "median", "slowest", "ratio", "ratio", "ratio"))
    for (n, fwhm), runs in times.items():
        t = sorted(r[2] for r in runs)
        best = sorted(r[0] for r in runs)
        within = max(r[-1] / r[0] for r in runs)
        label = "64x64x24 FWHM 2" if (n, fwhm) == YARDSTICK else "%4d^3 FWHM %d" % (n, fwhm)
        print("%-15s %6.2f ms %6.2f ms %6.2f ms %9.2f %11.2f %9.2f"
              % (label, t[0], t[len(t) // 2], t[-1], t[-1] / t[0], best[-1] / best[0], within))
        print("   medians:", " ".join("%.2f" % r[2] for r in runs))
    print("(ratio: slowest / fastest, goal <= 1.25)")


if __name__ == "__main__":
    main()
