#!/usr/bin/python3
"""Times the one-thread GLM of glm_bench's VTC (58 x 40 x 46 x 300, 10
predictors and the constant) right after a 256^3 VMR is opened in the same
thread, and without the open, beside numpy.linalg.lstsq of the same design
against all voxels on one BLAS thread (with numpy.fromfile of the VTC), both
pinned to one processor (CXZN_CPU, else the last one this process may use),
taking turns five times; medians with the load average.

Usage: /usr/bin/python3 bench/compare_glm_after_open.py <build folder>
"""
import os
import subprocess
import sys
import tempfile
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")
import numpy as np  # noqa: E402

from blas_info import blas_description  # noqa: E402
from bench_json import benchmark_runs  # noqa: E402


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    cpu = int(os.environ.get("CXZN_CPU", sorted(os.sched_getaffinity(0))[-1]))
    folder = tempfile.mkdtemp()
    env = dict(os.environ, CXZN_BENCH_DIR=folder)
    command = ["taskset", "-c", str(cpu), os.path.join(build, "bench", "glm_bench"), "--benchmark_format=json",
               "--benchmark_filter=^BM_GlmFitAfterOpen_VTC300/",
               "--benchmark_repetitions=3"]
    ours = {}
    theirs = []
    os.sched_setaffinity(0, {cpu})
    for _ in range(5):
        r = subprocess.run(command, capture_output=True, text=True, check=True, env=env)
        for b in benchmark_runs(r.stdout):
            if b.get("run_type") == "iteration":
                ours.setdefault(b["run_name"].replace("/real_time", ""), []).append(b["real_time"])
        header = int(open(os.path.join(folder, "glm_bench_header.txt")).read())
        X = np.fromfile(os.path.join(folder, "glm_bench_design.raw"), np.float32).reshape(300, -1).astype(np.float64)
        path = os.path.join(folder, "glm_bench.vtc")
        runs = []
        for _ in range(3):
            start = time.perf_counter()
            y = np.fromfile(path, "<i2", offset=header).reshape(-1, 300).T.astype(np.float64)
            np.linalg.lstsq(X, y, rcond=None)
            runs.append((time.perf_counter() - start) * 1e3)
        theirs.append(median(runs))
    print("numpy BLAS:", blas_description())
    print("processor %d, load average: %.1f %.1f %.1f" % ((cpu,) + os.getloadavg()))
    numpy_ms = median(theirs)
    print(f"{'numpy lstsq, one thread':<44} {numpy_ms:>9.1f} ms")
    for name, times in sorted(ours.items()):
        print(f"{name:<44} {median(times):>9.1f} ms  ratio {median(times) / numpy_ms:.2f}")


if __name__ == "__main__":
    main()
