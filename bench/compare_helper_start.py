#!/usr/bin/python3
"""Times a VMR created from 176 single-slice files, today's tree beside an older one, in one run.

Usage: /usr/bin/python3 bench/compare_helper_start.py <build folder> <old build folder> [runs]

The series load's helper thread starts only where a processor of the
process's CPU set stands idle; that question is asked at each creation (an
answer holds for 500 ms). Both trees' project_creation_bench create the VMR
(BM_CreateVmrFromSliceSeries) with creations 600 ms apart and back to back,
pinned with taskset to the processors CXZN_CPU names (default: the last two
this process may use), the two trees taking turns `runs` (5) times; the
medians of each tree's runs and their ratio, the same of the best runs (the
least disturbed where others load the machine), and the load average. With
CXZN_BUSY_ELSEWHERE=1, every other processor is kept busy meanwhile.
"""

import os
import shutil
import subprocess
import sys
import tempfile

from busy_elsewhere import busy_elsewhere
from bench_json import benchmark_runs  # noqa: E402
from compare_dicom import write_anatomical_series


def creation_ms(build, series, gap_ms, cpus):
    env = dict(os.environ, CXZN_ANAT_BENCH_DIR=series, CXZN_CREATION_GAP_MS=str(gap_ms))
    args = ["taskset", "-c", cpus, os.path.join(build, "bench", "project_creation_bench"),
            "--benchmark_format=json", "--benchmark_filter=BM_CreateVmrFromSliceSeries",
            "--benchmark_min_time=0.1"]
    out = subprocess.run(args, capture_output=True, text=True, check=True, env=env)
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    (b,) = [b for b in benchmark_runs(out.stdout) if b.get("run_type", "iteration") == "iteration"]
    return b["real_time"] * factors[b["time_unit"]], b["iterations"]


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    builds = {"today": sys.argv[1], "last tree": sys.argv[2]}
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    cpus = os.environ.get("CXZN_CPU") or ",".join(str(c) for c in sorted(os.sched_getaffinity(0))[-2:])
    series = tempfile.mkdtemp()
    try:
        write_anatomical_series(series, 176)
        print(f"VMR from 176 slices on processors {cpus} ({os.cpu_count()} on the machine)")
        print(f"{'row':<52} {'today':>9} {'last tree':>11} {'ratio':>6} {'load':>5}")
        for label, gap in (("creations 600 ms apart", 600), ("creations back to back", 0)):
            times = {name: [] for name in builds}
            iterations = {}
            for _ in range(runs):
                for name, build in builds.items():
                    ms, iterations[name] = creation_ms(build, series, gap, cpus)
                    times[name].append(ms)
            today, old = median(times["today"]), median(times["last tree"])
            print(f"{'VMR from 176 slices, ' + label:<52} {today:>6.1f} ms {old:>8.1f} ms {today / old:>6.2f} "
                  f"{os.getloadavg()[0]:>5.1f}")
            best, best_old = min(times["today"]), min(times["last tree"])
            print(f"  best runs: today {best:.1f} ms, last tree {best_old:.1f} ms, ratio {best / best_old:.2f}")
            print(f"  runs today {' '.join(f'{t:.1f}' for t in times['today'])}; "
                  f"last tree {' '.join(f'{t:.1f}' for t in times['last tree'])} "
                  f"({iterations['today']} / {iterations['last tree']} creations a run)")
    finally:
        shutil.rmtree(series)


if __name__ == "__main__":
    with busy_elsewhere():
        main()
