#!/usr/bin/python3
"""Times the Monte Carlo cluster-size estimation beside numpy/scipy.

Usage: /usr/bin/python3 bench/compare_cluster_threshold.py <build folder>

Runs <build>/bench/cluster_threshold_bench (1,000 iterations on the
40,962-vertex sphere, one thread and all threads) and the same procedure in
numpy: normal deviates, S (A + I) row-mean products with scipy.sparse,
normalising, the threshold search, connected_components and triangle areas.
"""

import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import scipy.sparse
from scipy.sparse.csgraph import connected_components
from bench_json import benchmark_runs  # noqa: E402


def main():
    program = os.path.join(sys.argv[1], "bench", "cluster_threshold_bench")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([program, "--dump=" + folder], check=True)
        tri = np.fromfile(os.path.join(folder, "triangles.i32"), dtype=np.int32).reshape(-1, 3)
        values = np.fromfile(os.path.join(folder, "map.f32"), dtype=np.float32)
        pos = np.fromfile(os.path.join(folder, "positions.f32"), dtype=np.float32).reshape(-1, 3)
        S, E, z0 = open(os.path.join(folder, "params.txt")).read().split()
        S, E, z0 = int(S), int(E), np.float32(float(z0))
    nv = len(values)
    e = np.concatenate([tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [2, 0]]])
    a = scipy.sparse.coo_matrix((np.ones(len(e), np.float32), (e[:, 0], e[:, 1])), shape=(nv, nv)).tocsr()
    a = (a + a.T + scipy.sparse.identity(nv, format="csr", dtype=np.float32)).tocsr()
    a.data[:] = 1
    m = (scipy.sparse.diags((1.0 / np.asarray(a.sum(axis=1)).ravel()).astype(np.float32)) @ a).tocsr()
    area = 0.5 * np.linalg.norm(np.cross(pos[tri[:, 1]] - pos[tri[:, 0]], pos[tri[:, 2]] - pos[tri[:, 0]]), axis=1)
    rng = np.random.default_rng(1)

    def iteration():
        v = rng.standard_normal(nv, dtype=np.float32)
        for _ in range(S):
            v = m @ v
        v = np.abs(v - v.mean()) / v.std(ddof=1)
        z = z0
        if E > 0:
            kth = np.partition(v, nv - E)[nv - E]
            z = z0 - np.float32(0.005) * np.ceil((z0 - kth) / np.float32(0.005))
        mask = v >= z
        keep = mask[e[:, 0]] & mask[e[:, 1]]
        g = scipy.sparse.coo_matrix((np.ones(keep.sum()), (e[keep, 0], e[keep, 1])), shape=(nv, nv))
        n, lab = connected_components(g, directed=False)
        lab[~mask] = -1
        inside = (lab[tri[:, 0]] >= 0) & (lab[tri[:, 0]] == lab[tri[:, 1]]) & (lab[tri[:, 0]] == lab[tri[:, 2]])
        sizes = np.floor(np.bincount(lab[tri[inside, 0]], weights=area[inside], minlength=n) + 0.5)
        return int(min(sizes.max(), 10000)) if len(sizes) else 0

    start = time.perf_counter()
    for _ in range(1000):
        iteration()
    theirs = (time.perf_counter() - start) * 1e3

    ours = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True)
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    rows = [(b["name"], b["real_time"] * factors[b["time_unit"]]) for b in benchmark_runs(ours.stdout)]
    print("%-44s %12s" % ("1,000 iterations, 40,962 vertices, S = %d" % S, "ms"))
    for name, ms in rows:
        threads = name.split("/")[1]
        print("%-44s %12.0f" % ("ours, %s thread(s)" % threads, ms))
    print("%-44s %12.0f" % ("numpy/scipy (one thread)", theirs))


if __name__ == "__main__":
    main()
