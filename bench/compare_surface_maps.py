#!/usr/bin/python3
"""Times the surface map benchmarks beside scipy doing the same work.

Usage: /usr/bin/python3 bench/compare_surface_maps.py <build folder>

Runs <build>/bench/surface_maps_bench (JSON output) and, on the same sphere
and map it writes with --dump: ten (A + I) row-mean products with
scipy.sparse against our ten smoothing passes, and connected_components
plus numpy triangle areas against our detection of all clusters.
"""

import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np
import scipy.sparse
from scipy.sparse.csgraph import connected_components
from bench_json import benchmark_runs  # noqa: E402


def main():
    program = os.path.join(sys.argv[1], "bench", "surface_maps_bench")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([program, "--dump=" + folder], check=True)
        tri = np.fromfile(os.path.join(folder, "triangles.i32"), dtype=np.int32).reshape(-1, 3)
        values = np.fromfile(os.path.join(folder, "map.f32"), dtype=np.float32)
        pos = np.fromfile(os.path.join(folder, "positions.f32"), dtype=np.float32).reshape(-1, 3)
    nv = len(values)
    e = np.concatenate([tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [2, 0]]])
    a = scipy.sparse.coo_matrix((np.ones(len(e), np.float32), (e[:, 0], e[:, 1])), shape=(nv, nv)).tocsr()
    a.data[:] = 1
    a = (a + a.T + scipy.sparse.identity(nv, format="csr", dtype=np.float32)).tocsr()
    a.data[:] = 1
    row = 1.0 / np.asarray(a.sum(axis=1)).ravel()
    m = scipy.sparse.diags(row.astype(np.float32)) @ a

    def smooth():
        v = values
        for _ in range(10):
            v = m @ v
        return v

    def clusters():
        mask = (values >= 1.0) | (-values > 1.0)
        keep = mask[e[:, 0]] & mask[e[:, 1]]
        g = scipy.sparse.coo_matrix((np.ones(keep.sum()), (e[keep, 0], e[keep, 1])), shape=(nv, nv))
        n, lab = connected_components(g, directed=False)
        lab[~mask] = -1
        inside = (lab[tri[:, 0]] >= 0) & (lab[tri[:, 0]] == lab[tri[:, 1]]) & (lab[tri[:, 0]] == lab[tri[:, 2]])
        area = 0.5 * np.linalg.norm(np.cross(pos[tri[:, 1]] - pos[tri[:, 0]], pos[tri[:, 2]] - pos[tri[:, 0]]), axis=1)
        return np.bincount(lab[tri[inside, 0]], weights=area[inside], minlength=n)

    ours = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True)
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    times = {b["name"].split("/")[0]: b["real_time"] * factors[b["time_unit"]]
             for b in benchmark_runs(ours.stdout)}
    rows = [("10 smoothing passes", "BM_SmoothSurfaceMap10", smooth),
            ("all clusters with areas", "BM_DetectAllSurfaceClusters", clusters)]
    print("%-26s %12s %12s" % ("163,842 vertices", "ours ms", "scipy ms"))
    for label, name, f in rows:
        theirs = min(timeit.repeat(f, number=3, repeat=3)) / 3 * 1e3
        print("%-26s %12.2f %12.2f" % (label, times.get(name, float("nan")), theirs))


if __name__ == "__main__":
    main()
