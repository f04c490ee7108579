#!/usr/bin/python3
"""Times the map-wise ANCOVA benchmarks beside a vectorised numpy version of the same per-voxel fits, one run.

Usage: /usr/bin/python3 bench/compare_ancova.py <build folder>

20 subjects x 4 conditions over 128^3 voxels: one within factor (MS A, MS A x S, level means), one within and
one between factor (2 groups: MS A, S/G, G, G x A, A x S/G, cell means), regression ANCOVA (2 groups, 2
covariates: full, reduced and slopes models by least squares).
"""
import json
import subprocess
import sys
import time

import numpy as np

N, A, VOX = 20, 4, 128 ** 3
rng = np.random.default_rng(3)
Y = (1000 + rng.standard_normal((VOX, N, A))).astype(np.float32)
groups = np.arange(N) % 2


def one_within():
    y = Y.astype(np.float64)
    gm = y.mean(axis=(1, 2), keepdims=True)
    am = y.mean(axis=1, keepdims=True)
    sm = y.mean(axis=2, keepdims=True)
    ms_a = N * ((am - gm) ** 2).sum(axis=(1, 2)) / (A - 1)
    ms_as = ((y - am - sm + gm) ** 2).sum(axis=(1, 2)) / ((A - 1) * (N - 1))
    return ms_a, ms_as, am[:, 0, :]


def mixed():
    y = Y.astype(np.float64)
    gm = y.mean(axis=(1, 2), keepdims=True)
    sm = y.mean(axis=2, keepdims=True)
    am = y.mean(axis=1, keepdims=True)
    out = []
    for g in (0, 1):
        yg = y[:, groups == g, :]
        out.append((yg.mean(axis=(1, 2)), yg.mean(axis=1), yg.shape[1]))
    ss_g = sum(n * A * (m - gm[:, 0, 0]) ** 2 for m, _, n in out)
    ss_sg = A * ((sm - gm) ** 2).sum(axis=(1, 2)) - ss_g
    ss_a = N * ((am - gm) ** 2).sum(axis=(1, 2))
    ss_ga = sum(n * ((c - gm[:, 0, :]) ** 2).sum(axis=1) for _, c, n in out) - ss_g - ss_a
    ss_tot = ((y - gm) ** 2).sum(axis=(1, 2))
    ss_asg = ss_tot - ss_g - ss_sg - ss_a - ss_ga
    return ss_a / 3, ss_sg / 18, ss_g, ss_ga / 3, ss_asg / 54, [c for _, c, _ in out]


def regression():
    y = Y[:, :, 0].astype(np.float64)
    z = np.array([[20 + ((i * 2 + k) * 7) % 13 for k in range(2)] for i in range(N)], dtype=np.float64)
    z -= z.mean(axis=0)
    e = np.where(groups == 0, 1.0, -1.0)[:, None]
    X = np.hstack([np.ones((N, 1)), e, z])
    R = np.hstack([np.ones((N, 1)), z])
    H = np.hstack([X, e * z])
    res = []
    for M in (X, R, H):
        P = np.linalg.pinv(M.T @ M) @ M.T
        b = y @ P.T
        fit = b @ M.T
        res.append(((fit - fit.mean(axis=1, keepdims=True)) ** 2).sum(axis=1))
    ss_t = ((y - y.mean(axis=1, keepdims=True)) ** 2).sum(axis=1)
    return (res[0] - res[1]), (ss_t - res[0]) / (N - 4), (res[2] - res[0]) / 2, (ss_t - res[2]) / (N - 6)


def ms(f):
    t = time.perf_counter()
    f()
    return (time.perf_counter() - t) * 1000


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    r = subprocess.run([build + "/bench/ancova_bench", "--benchmark_format=json"], capture_output=True, text=True,
                       check=True)
    ours = {b["name"].split("/")[0]: b["real_time"] for b in json.loads(r.stdout)["benchmarks"]}
    print("%-28s %10s %10s" % ("", "ours ms", "numpy ms"))
    print("%-28s %10.1f %10.1f" % ("one within (code 1)", ours["BM_AncovaOneWithin"], ms(one_within)))
    print("%-28s %10.1f %10.1f" % ("one within, G 2 (code 3)", ours["BM_AncovaMixed"], ms(mixed)))
    print("%-28s %10.1f %10.1f" % ("regression G 2 C 2 (11)", ours["BM_AncovaRegression"], ms(regression)))


if __name__ == "__main__":
    main()
