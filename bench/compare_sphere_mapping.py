#!/usr/bin/python3
"""Times the sphere mapping and the spherical-map resampling beside scipy, and
the mapping's gain on four processors beside the tensor fit's.

Usage: /usr/bin/python3 bench/compare_sphere_mapping.py <build folder> [first cpu]

Runs <build>/bench/sphere_mapping_bench's mapping rows (icospheres of levels
5 to 7, uneven spheres of about 55,000, 149,000 and 312,000 vertices, each
onto a copy turned by 3 degrees) on one thread pinned with taskset to
processor first cpu (default 0) and on four threads pinned to first cpu ..
first cpu + 3, taking turns five times with diffusion_bench's
BM_FitTensorsOLS pinned the same ways (it takes as many threads as it may
use); medians in milliseconds, each size's gain on four processors, the tensor
fit's gain (the yardstick) and the size's gain as a share of it. Beside them
scipy's cKDTree build and k = 1 query of the same points (the icospheres
rebuilt here by subdividing an icosahedron, the uneven spheres as the
benchmark writes them) on first cpu, median of five; last the k = 2 query of
the 180 x 360 grid points with the inverse-distance mix of four maps in numpy
beside the resampling, on all processors. Prints the load average before and
after.
"""

import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np
from scipy.spatial import cKDTree
from bench_json import benchmark_runs  # noqa: E402

FACTORS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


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


def run(program, cpus, pattern, env=None):
    args = [program, "--benchmark_format=json", "--benchmark_filter=" + pattern, "--benchmark_min_time=0.5"]
    if cpus is not None:
        args = ["taskset", "-c", cpus] + args
    out = subprocess.run(args, capture_output=True, text=True, check=True, env=env).stdout
    return {b["name"].split("/real_time")[0]: b["real_time"] * FACTORS[b["time_unit"]]
            for b in benchmark_runs(out, skipped_ok=True)}


def median_ms(f):
    return float(np.median(timeit.repeat(f, number=1, repeat=5))) * 1e3


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "sphere_mapping_bench")
    fit = os.path.join(sys.argv[1], "bench", "diffusion_bench")
    first = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    sets = {"1": str(first), "4": "%d-%d" % (first, first + 3)}
    before = os.getloadavg()
    points = tempfile.mkdtemp(prefix="sphere_mapping_points_")
    times = {}
    for round in range(5):
        for threads, cpus in sets.items():
            env = dict(os.environ, SPHERE_MAPPING_BENCH_POINTS=points) if round == 0 else None
            for name, ms in run(program, cpus, "Map.*/%s/real_time" % threads, env).items():
                times.setdefault(name.rsplit("/", 1)[0], {}).setdefault(threads, []).append(ms)
            for name, ms in run(fit, cpus, "BM_FitTensorsOLS").items():
                times.setdefault(name, {}).setdefault(threads, []).append(ms)
    med = lambda t: sorted(t)[len(t) // 2]
    yard = med(times["BM_FitTensorsOLS"]["1"]) / med(times["BM_FitTensorsOLS"]["4"])
    # The reference on the same points, pinned to the one-thread processor.
    cpus = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {first})
    reference = {}
    for level in (5, 6, 7):
        p = icosphere(level)
        t = turned(p)
        reference["BM_MapSphereOntoTurnedCopy/%d" % level] = (len(p), median_ms(lambda: cKDTree(p).query(t, k=1)))
    for scale in (53, 87, 126):
        path = os.path.join(points, "uneven_%d.f32" % scale)
        if os.path.exists(path):
            p = np.fromfile(path, "<f4").reshape(-1, 3).astype(float)
            t = turned(p)
            reference["BM_MapUnevenSphereOntoTurnedCopy/%d" % scale] = (
                len(p), median_ms(lambda: cKDTree(p).query(t, k=1)))
            os.remove(path)
    os.rmdir(points)
    os.sched_setaffinity(0, cpus)
    print("load average before: %.1f %.1f %.1f, after: %.1f %.1f %.1f on %d processors"
          % (before + os.getloadavg() + (os.cpu_count(),)))
    print("%-26s %9.1f ms %9.1f ms  x%.2f (the yardstick)" % (
        "tensor fit 96x96x60 x 31", med(times["BM_FitTensorsOLS"]["1"]), med(times["BM_FitTensorsOLS"]["4"]), yard))
    print("%-26s %9s %12s %12s %7s %7s %12s %7s" % ("map sphere onto turned copy", "vertices", "ours 1", "ours 4",
                                                      "gain", "share", "cKDTree 1", "1 / kd"))
    for name in ["BM_MapSphereOntoTurnedCopy/%d" % l for l in (5, 6, 7)] + \
                ["BM_MapUnevenSphereOntoTurnedCopy/%d" % s for s in (53, 87, 126)]:
        if name not in times or name not in reference:
            continue
        one, four = med(times[name]["1"]), med(times[name]["4"])
        vertices, kd = reference[name]
        print("%-26s %9d %9.1f ms %9.1f ms  x%.2f %7.2f %9.1f ms %7.2f" % (
            ("  icosphere" if "Uneven" not in name else "  uneven sphere"), vertices, one, four, one / four,
            one / four / yard, kd, one / kd))
    out = subprocess.run([program, "--benchmark_format=json", "--benchmark_filter=Resample"], capture_output=True,
                         text=True, check=True)
    resample = benchmark_runs(out.stdout)[0]["real_time"]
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
