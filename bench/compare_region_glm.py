#!/usr/bin/python3
"""Times region_glm_bench beside numpy doing the same region GLM work.

Usage: /usr/bin/python3 bench/compare_region_glm.py <build folder>

Runs <build>/bench/region_glm_bench with its files in a temporary folder,
then fits the same 200 region time courses region by region with
numpy.linalg.lstsq and computes the same statistics (ANOVA, model beyond the
confounds, predictor and contrast t and p, contribution F tests, residual
autocorrelation and the AR(1) refit with all of them again). Prints both in
milliseconds with their ratio (the target: 1.0 or less).
"""

import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np
from scipy import stats
from bench_json import benchmark_runs  # noqa: E402

N, P, C, R = 600, 20, 6, 200


def model(y, X, W, ref):
    n, p = X.shape
    b = np.linalg.lstsq(X, y, rcond=None)[0]
    Ai = np.linalg.pinv(X.T @ X)
    f = X @ b
    e = y - f
    sst = y @ y - y.sum() ** 2 / n
    ssr = f @ f - f.sum() ** 2 / n
    sse = sst - ssr
    mse = sse / (n - p)
    F = (ssr / (p - 1)) / mse
    stats.f.sf(F, p - 1, n - p)
    fc = X[:, p - C:] @ np.linalg.lstsq(X[:, p - C:], y, rcond=None)[0]
    smc = ssr - (fc @ fc - fc.sum() ** 2 / n)
    stats.f.sf((smc / (p - C)) / mse, p - C, n - p)
    se = np.sqrt(mse * np.diag(Ai))
    stats.t.sf(np.abs(b / se), n - p)
    v = W @ b
    s = np.sqrt(mse * np.einsum('ij,jk,ik->i', W, Ai, W))
    stats.t.sf(np.abs(v / s), n - p)
    for w in W:
        if (w < 0).any():
            continue
        Xr = X[:, w == 0]
        fr = Xr @ np.linalg.lstsq(Xr, y, rcond=None)[0]
        ss = ssr - (fr @ fr - fr.sum() ** 2 / n)
        stats.f.sf(ss / (p - (w == 0).sum()) / mse, p - (w == 0).sum(), n - p)
    return e


def fit_all(X, Y, W):
    L = min(N // 4, 40)
    for r in range(R):
        y = Y[r]
        e = model(y, X, W, None)
        acf = [np.corrcoef(e[k:], e[:-k])[0, 1] for k in range(1, L + 1)]
        rho = acf[0]
        es = model(y[1:] - rho * y[:-1], X[1:] - rho * X[:-1], W, None)
        [np.corrcoef(es[k:], es[:-k])[0, 1] for k in range(1, L + 1)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "region_glm_bench")
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True,
                             env=dict(os.environ, CXZN_BENCH_DIR=d)).stdout
        factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
        ours = {b["name"]: b["real_time"] * factors[b["time_unit"]] for b in benchmark_runs(out)}
        X = np.fromfile(os.path.join(d, "design.f32"), "<f4").reshape(N, P).astype(np.float64)
        Y = np.fromfile(os.path.join(d, "regions.f32"), "<f4").reshape(R, N).astype(np.float64)
    W = np.zeros((3, P))
    W[0, 0], W[0, 1] = 1, -1
    W[1, 0], W[1, 1] = 1, 1
    W[2, 2] = 1
    theirs = min(timeit.repeat(lambda: fit_all(X, Y, W), number=1, repeat=3)) * 1e3
    mine = ours["BM_RegionGlm200"]
    print("%-52s %10s %10s %7s" % ("200 region GLMs, n 600, p 20, AR(1)", "ours ms", "numpy ms", "ratio"))
    print("%-52s %10.2f %10.2f %7.2f" % ("", mine, theirs, mine / theirs))


if __name__ == "__main__":
    main()
