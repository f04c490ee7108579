#!/usr/bin/python3
"""Times the sphere mapping and the spherical-map resampling beside scipy.

Usage: /usr/bin/python3 bench/compare_sphere_mapping.py <build folder>

Runs <build>/bench/sphere_mapping_bench and, on the same sphere points (the
benchmark's icospheres, rebuilt here by subdividing an icosahedron and
projecting to radius 80), scipy's cKDTree build and k = 1 query of the copy
turned by 3 degrees; and the k = 2 query of the 180 x 360 grid points with the
inverse-distance mix of four maps in numpy. One-thread figures of both sides
run pinned to one processor (taskset); four-thread ones where the scheduler
puts them; the mapping figures are medians of five runs. Prints the load
average first, and last what four processors give at the moment (four
one-thread runs at once against one alone): the machine may be shared.
"""

import json
import os
import shutil
import subprocess
import sys
import timeit

import numpy as np
from scipy.spatial import cKDTree


def icosphere(levels):
    t = (1 + 5 ** 0.5) / 2
    v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
         (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2), (10, 7, 6),
         (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10),
         (8, 6, 7), (9, 8, 1)]
    v = [np.array(p, float) / np.linalg.norm(p) for p in v]
    for _ in range(levels):
        mid = {}
        def m(a, b):
            k = (min(a, b), max(a, b))
            if k not in mid:
                p = v[a] + v[b]
                v.append(p / np.linalg.norm(p))
                mid[k] = len(v) - 1
            return mid[k]
        nf = []
        for a, b, c in f:
            ab, bc, ca = m(a, b), m(b, c), m(c, a)
            nf += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        f = nf
    return 128 + 80 * np.array(v)


def turned(p, degrees=3.0):
    a = np.radians(degrees)
    t = p.copy()
    x, y = p[:, 0] - 128, p[:, 1] - 128
    t[:, 0], t[:, 1] = 128 + np.cos(a) * x - np.sin(a) * y, 128 + np.sin(a) * x + np.cos(a) * y
    return t


def pinned(cpus, args):
    return ["taskset", "-c", cpus] + args if cpus and shutil.which("taskset") else args


def ours(program, cpus, pattern):
    out = subprocess.run(pinned(cpus, [program, "--benchmark_format=json", "--benchmark_filter=" + pattern,
                                       "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"]),
                         capture_output=True, text=True, check=True)
    return {b["run_name"].replace("/real_time", ""): b["real_time"] for b in json.loads(out.stdout)["benchmarks"]
            if b.get("aggregate_name") == "median"}


def median_ms(f):
    return float(np.median(timeit.repeat(f, number=1, repeat=5))) * 1e3


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "sphere_mapping_bench")
    cpus = sorted(os.sched_getaffinity(0))
    one = str(cpus[-1])
    print("load average: %.2f %.2f %.2f on %d processors" % (os.getloadavg() + (os.cpu_count(),)))
    print("%-32s %10s %10s %10s %8s %8s" % ("map sphere onto turned copy", "ours 1 ms", "ours 4 ms", "cKDTree ms",
                                              "1 / kd", "1 / 4"))
    for level in (5, 6, 7):
        # Each size's three figures one after the other, so that they see the same load.
        name = "BM_MapSphereOntoTurnedCopy/%d" % level
        a = ours(program, one, name + "/1/real_time")[name + "/1"]
        b = ours(program, None, name + "/4/real_time")[name + "/4"]
        p = icosphere(level)
        t = turned(p)
        os.sched_setaffinity(0, {cpus[-1]})
        kd = median_ms(lambda: cKDTree(p).query(t, k=1))
        os.sched_setaffinity(0, set(cpus))
        print("%-32s %10.1f %10.1f %10.1f %8.2f %8.2f" % ("  %d vertices" % len(p), a, b, kd, a / kd, a / b))
    # What four processors give now: four one-thread runs of the largest size
    # at once against one alone (4 when nothing else runs).
    name = "BM_MapSphereOntoTurnedCopy/7/1"
    alone = ours(program, one, name + "/real_time")[name]
    runs = [subprocess.Popen(pinned(None, [program, "--benchmark_format=json", "--benchmark_filter=" + name + "/real_time",
                                        "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"]),
                             stdout=subprocess.PIPE, text=True) for _ in range(4)]
    together = [next(b["real_time"] for b in json.loads(r.communicate()[0])["benchmarks"]
                     if b.get("aggregate_name") == "median") for r in runs]
    print("four one-thread runs at once: %.1f ms each (median), %.1f alone: the four processors give %.2fx" %
          (float(np.median(together)), alone, 4 * alone / float(np.median(together))))
    out = subprocess.run([program, "--benchmark_format=json", "--benchmark_filter=Resample"], capture_output=True,
                         text=True, check=True)
    resample = json.loads(out.stdout)["benchmarks"][0]["real_time"]
    p = icosphere(7)
    maps = np.sin(0.05 * np.arange(1, 5)[:, None] * p[None, :, 0]).astype(np.float32)
    th = np.radians(np.arange(180.0))[:, None]
    ph = np.radians(np.arange(360.0))[None, :]
    grid = np.stack([128 + 80 * np.sin(th) * np.cos(ph), 128 + 80 * np.sin(th) * np.sin(ph),
                     np.broadcast_to(128 + 80 * np.cos(th), (180, 360))], -1).reshape(-1, 3)

    def resampling():
        d, i = cKDTree(p).query(grid, k=2, workers=-1)
        return (d[:, 1] * maps[:, i[:, 0]] + d[:, 0] * maps[:, i[:, 1]]) / (d[:, 0] + d[:, 1])

    print("%-40s %10.1f %10.1f (all cores, best of 5)" % ("resample 4 maps into 180 x 360 grids", resample,
                                                         min(timeit.repeat(resampling, number=1, repeat=5)) * 1e3))


if __name__ == "__main__":
    main()
