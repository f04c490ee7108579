#!/usr/bin/python3
"""Times the map-wise ANCOVA benchmarks beside a vectorised numpy version of the same per-voxel fits, one run.

Usage: /usr/bin/python3 bench/compare_ancova.py <build folder>

20 subjects x 4 conditions over 128^3 voxels: one within factor (MS A, MS A x S, level means), one within and
one between factor (2 groups: MS A, S/G, G, G x A, A x S/G, cell means), regression ANCOVA (2 groups, 2
covariates: full, reduced and slopes models by least squares). On a table of 100,000 subjects: the
three-factor repeated-measures ANOVA (2 x 3 x 4 cells: every effect and its error term) and the one-factor
ANCOVA (3 groups, 2 covariates: full, reduced and slopes models, adjusted means).

With CXZN_CPU set to a processor, it instead times the three map-wise designs on one thread: ours (one
worker thread) and numpy (run with OPENBLAS_NUM_THREADS=1) pinned to that processor, taking turns five
times; medians of five with the load average.
"""
import itertools
import json
import os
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


TN = 100000
trng = np.random.default_rng(5)
TY = (1000 + trng.standard_normal((TN, 4, 3, 2))).astype(np.float32)   # subject, C, B, A (A fastest in memory)
TG = np.arange(TN) % 3
TZ = (20 + (np.arange(TN * 2).reshape(TN, 2) * 7) % 13 + 0.1 * trng.standard_normal((TN, 2))).astype(np.float32)
TD = (1000 + trng.standard_normal(TN)).astype(np.float32)


def table_repeated():
    y = TY.astype(np.float64)
    axes = (0, 1, 2, 3)
    means = {}
    for k in range(5):
        for keep in itertools.combinations(axes, k):
            means[keep] = y.mean(axis=tuple(a for a in axes if a not in keep), keepdims=True)
    ss = {}
    for k in range(1, 5):
        for keep in itertools.combinations(axes, k):
            effect = 0
            for j in range(k + 1):
                for sub in itertools.combinations(keep, j):
                    effect = effect + (-1) ** (k - j) * means[sub]
            ss[keep] = (effect ** 2).sum() * (y.size / effect.size)
    return ss


def table_ancova():
    y = TD.astype(np.float64)
    z = TZ.astype(np.float64)
    z -= z.mean(axis=0)
    e = np.zeros((TN, 2))
    for g in range(3):
        e[TG == g] = [1, 0] if g == 0 else ([0, 1] if g == 1 else [-1, -1])
    X = np.hstack([np.ones((TN, 1)), e, z])
    R = np.hstack([np.ones((TN, 1)), z])
    H = np.hstack([X] + [e[:, [i]] * z for i in range(2)])
    out = []
    for M in (X, R, H):
        inv = np.linalg.pinv(M.T @ M)
        b = inv @ (M.T @ y)
        r = y - M @ b
        out.append((b, (r ** 2).sum(), inv))
    adjusted = [out[0][0][0] + (out[0][0][1 + g] if g < 2 else -out[0][0][1] - out[0][0][2]) for g in range(3)]
    return out, adjusted


def ms(f):
    t = time.perf_counter()
    f()
    return (time.perf_counter() - t) * 1000


ONE_THREAD = (("one within (code 1)", "BM_AncovaOneWithin", one_within),
              ("one within, G 2 (code 3)", "BM_AncovaMixed", mixed),
              ("regression G 2 C 2 (11)", "BM_AncovaRegression", regression))


def one_thread(build, cpu):
    os.sched_setaffinity(0, {int(cpu)})
    env = dict(os.environ, CXZN_BENCH_THREADS="1")
    cmd = ["taskset", "-c", cpu, build + "/bench/ancova_bench", "--benchmark_format=json",
           "--benchmark_filter=" + "|".join(bench for _, bench, _ in ONE_THREAD)]
    ours = {bench: [] for _, bench, _ in ONE_THREAD}
    theirs = {bench: [] for _, bench, _ in ONE_THREAD}
    for _ in range(5):
        r = subprocess.run(cmd, capture_output=True, text=True, check=True, env=env)
        for b in json.loads(r.stdout)["benchmarks"]:
            ours[b["name"].split("/")[0]].append(b["real_time"])
        for _, bench, model in ONE_THREAD:
            theirs[bench].append(ms(model))
    med = lambda t: sorted(t)[len(t) // 2]
    print("load average: %.1f %.1f %.1f on %d processors" % (os.getloadavg() + (os.cpu_count(),)))
    for label, bench, _ in ONE_THREAD:
        print("%-28s one thread: ours %6.1f ms, numpy %6.1f ms, ratio %.2f (aim <= 0.9)"
              % (label, med(ours[bench]), med(theirs[bench]), med(ours[bench]) / med(theirs[bench])))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    if os.environ.get("CXZN_CPU"):
        one_thread(build, os.environ["CXZN_CPU"])
        return
    r = subprocess.run([build + "/bench/ancova_bench", "--benchmark_format=json"], capture_output=True, text=True,
                       check=True)
    ours = {b["name"].split("/")[0]: b["real_time"] for b in json.loads(r.stdout)["benchmarks"]}
    print("%-28s %10s %10s" % ("", "ours ms", "numpy ms"))
    print("%-28s %10.1f %10.1f" % ("one within (code 1)", ours["BM_AncovaOneWithin"], ms(one_within)))
    print("%-28s %10.1f %10.1f" % ("one within, G 2 (code 3)", ours["BM_AncovaMixed"], ms(mixed)))
    print("%-28s %10.1f %10.1f" % ("regression G 2 C 2 (11)", ours["BM_AncovaRegression"], ms(regression)))
    print("%-28s %10.1f %10.1f" % ("table RM 2x3x4, n 100000", ours["BM_TableRepeatedThreeWithin"],
                                    ms(table_repeated)))
    print("%-28s %10.1f %10.1f" % ("table ANCOVA G 3 C 2, n 1e5", ours["BM_TableAncova"], ms(table_ancova)))


if __name__ == "__main__":
    main()
