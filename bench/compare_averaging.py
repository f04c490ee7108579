#!/usr/bin/python3
"""Times the averaging benchmarks beside numpy doing the same work in one run.

Usage: /usr/bin/python3 bench/compare_averaging.py <build folder>

Averaging: 4 curves x 200 events over 20 runs of 300 volumes, 19 points in
seconds, condition-per-file baseline, standard errors (vectorised sampling
with np.interp). Expected responses: 10 conditions of a millisecond protocol
at TR 2000, 19 output points, each the kernel summed over the held boxcar.
"""
import subprocess
import sys
import timeit

import numpy as np
from scipy.stats import gamma
from bench_json import benchmark_runs  # noqa: E402

RUNS, VOLS, CURVES, PER_RUN = 20, 300, 4, 10
rng = np.random.default_rng(7)
tcs = [rng.normal(100, 2, VOLS) for _ in range(RUNS)]
trs = [2500.0 if r % 2 else 2000.0 for r in range(RUNS)]
ts = np.arange(-2, 17)


def average():
    out = []
    for c in range(CURVES):
        rows = []
        for r in range(RUNS):
            onsets = 5 + np.arange(PER_RUN) * 28 + c * 6
            t0 = (onsets - 1) * int(trs[r])
            T = t0[:, None] + ts[None, :] * 1000
            x = T / trs[r]
            v = np.interp(x, np.arange(VOLS), tcs[r])
            ok = (T >= 0) & (np.floor(x) + 1 < VOLS)
            base = np.mean(v[:, :3][ok[:, :3]])
            rows.append(np.where(ok, 100 * (v - base) / base, np.nan))
        m = np.vstack(rows)
        out.append((np.nanmean(m, 0), np.nanstd(m, 0) / np.sqrt(np.sum(~np.isnan(m), 0))))
    return out


def responses():
    t = np.arange(32001) * 0.001
    h = np.where(t > 0, gamma.pdf(t, 6, scale=1) - gamma.pdf(t, 16, scale=1) / 6, 0.0)
    h /= np.abs(h).max()
    h /= abs(h.sum())
    res = []
    for k in range(10):
        x = np.zeros(19)
        x[2:3 + k % 4] = 1
        u = np.repeat(x, 2000)
        g = np.arange(19) * 2000
        # Held boxcar against lags 1 .. K - 3.
        out = np.array([np.dot(h[1:min(32001 - 3, gg) + 1], u[gg - 1::-1][:min(32001 - 3, gg)]) for gg in g])
        res.append(out / out.max() * 0.5)
    return res


def ms(f, n=5):
    return min(timeit.repeat(f, number=1, repeat=n)) * 1000


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    r = subprocess.run([build + "/bench/averaging_bench", "--benchmark_format=json"], capture_output=True, text=True,
                       check=True)
    ours = {b["name"]: b["real_time"] for b in benchmark_runs(r.stdout)}
    print("%-24s %10s %10s" % ("", "ours ms", "numpy ms"))
    print("%-24s %10.3f %10.3f" % ("average events", ours["BM_AverageEvents"], ms(average)))
    print("%-24s %10.3f %10.3f" % ("expected responses", ours["BM_ExpectedResponsesMs"], ms(responses)))


if __name__ == "__main__":
    main()
