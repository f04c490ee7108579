#!/usr/bin/python3
"""Times the ICA plug-ins' kernels beside numpy and sklearn in one run.

Usage: /usr/bin/python3 bench/compare_multivariate.py <build folder> [--reduction | --distances]

With --reduction only the data reduction (centring, covariance, eigen
decomposition, whitening) at 200, 400 and 600 volumes, beside numpy. With
--distances only the group distances on one thread beside numpy.corrcoef,
both pinned to one processor (the last one this process may use; run it
under taskset to choose), taking turns five times.

Writes 60,000 voxels x 300 volumes of 30 planted Laplacian sources to a
temporary file, runs <build>/bench/multivariate_bench on them (medians of 5,
one thread and all cores) and times numpy doing the same decomposition
(centring in place on a copy made untimed, as the bench, X^T X / N, eigh,
whitening to 30 components, FastICA by deflation with tanh, epsilon 1e-4, at
most 200 iterations, maps) on one BLAS thread and on all, also medians of 5; then sklearn's FastICA (deflation, logcosh) once
on one BLAS thread, and numpy.corrcoef of the stacked maps of 20 files x 30
components over 60,000 voxels on as many BLAS threads as the distances have
workers (with our means and the rest apart, and numpy's product of the
centred maps alone). The four-thread gains beside the tensor fit's are
printed by bench/compare_thread_gains.py. Both FastICAs start from their own random vectors, so the
iteration counts are printed beside the times. Prints which BLAS numpy uses:
Debian's numpy runs on the reference BLAS unless an optimised one such as
libopenblas0-pthread is installed.
"""
import os
import subprocess
import sys
import tempfile
import time
import timeit

import numpy as np

from blas_info import blas_description
from bench_json import benchmark_runs  # noqa: E402


def blas_threads(n):
    try:
        from threadpoolctl import threadpool_limits
        return threadpool_limits(n)
    except ImportError:
        import contextlib
        return contextlib.nullcontext()


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def numpy_ica(x, u=30, eps=1e-4, max_iterations=200, seed=3):
    """The plug-in's decomposition in numpy, centring x in place (as the
    plug-in centres its own copy); returns the maps and the FastICA iterations."""
    n = x.shape[0]
    x -= x.mean(axis=0)
    lam, e = np.linalg.eigh(x.T @ x / n)
    order = np.argsort(lam)[::-1]
    lam, e = lam[order], e[:, order]
    v = e[:, :u].T / np.sqrt(lam[:u])[:, None]
    zt = x @ v.T
    b = np.zeros((u, u))
    rng = np.random.default_rng(seed)
    iterations = 0
    for p in range(u):
        projection = b @ b.T
        w = rng.random(u) - 0.5
        old = np.zeros(u)
        w -= projection @ w
        w /= np.linalg.norm(w)
        for c in range(max_iterations):
            w -= projection @ w
            w /= np.linalg.norm(w)
            if np.linalg.norm(w - old) < eps or np.linalg.norm(w + old) < eps:
                b[:, p] = w
                iterations += c + 1
                break
            old = w.copy()
            g = np.tanh(zt @ w)
            w = (zt.T @ g - (1.0 - g * g).sum() * w) / n
            w /= np.linalg.norm(w)
    return (b.T @ v) @ x.T, iterations


def reduction_data(t):
    rng = np.random.default_rng(23)
    return rng.laplace(size=(60000, 30)) @ rng.normal(size=(30, t)) + 0.1 * rng.normal(size=(60000, t))


def numpy_reduction(x, u=30):
    """Centring (in place), X^T X / N, eigh and whitening to u components."""
    n = x.shape[0]
    x -= x.mean(axis=0)
    lam, e = np.linalg.eigh(x.T @ x / n)
    order = np.argsort(lam)[::-1]
    lam, e = lam[order], e[:, order]
    v = e[:, :u].T / np.sqrt(lam[:u])[:, None]
    return x @ v.T


def time_reduction(x):
    """ms of numpy_reduction on a fresh copy (in place, as the plug-in centres its own copy; the copy is not timed)."""
    y = x.copy()
    start = time.perf_counter()
    numpy_reduction(y)
    return (time.perf_counter() - start) * 1e3


def reduction_rows(build):
    """The data reduction at 200, 400 and 600 volumes: one thread pinned to
    one processor on both sides, then 2 and 4 threads; ours and numpy's runs
    alternate, medians of 5."""
    cpu = sorted(os.sched_getaffinity(0))[-1]
    every = os.sched_getaffinity(0)
    print("data reduction (centring, covariance, eigh, whitening to 30), 60,000 voxels:")
    print("%-34s %10s %12s %7s" % ("", "ours ms", "numpy ms", "ratio"))
    ones = {}
    for t in (200, 400, 600):
        x = reduction_data(t)
        for threads in (1, 2, 4):
            # one untimed run first: numpy's side runs in a process whose
            # allocator already holds the memory it needs, and a fresh
            # process of ours would otherwise pay the first touch of its own
            command = [build + "/bench/multivariate_bench", "--benchmark_format=json",
                       "--benchmark_min_warmup_time=0.001",
                       "--benchmark_filter=^BM_IcaReduction_60000/%d/%d/" % (t, threads)]
            if threads == 1:
                command = ["taskset", "-c", str(cpu)] + command
            # one of ours, then one of numpy's, five times: a change of the
            # machine's load reaches both sides alike
            mine, theirs = [], []
            for _ in range(5):
                r = subprocess.run(command, capture_output=True, text=True, check=True)
                mine += [b["real_time"] for b in benchmark_runs(r.stdout)]
                os.sched_setaffinity(0, {cpu} if threads == 1 else every)
                with blas_threads(threads):
                    theirs.append(time_reduction(x))
                os.sched_setaffinity(0, every)
            mine, theirs = median(mine), median(theirs)
            if threads == 1:
                ones[t] = mine
            print("%-34s %10.1f %12.1f %7.2f%s" % ("%d volumes, %d thread%s" % (t, threads, "s" if threads > 1 else ""),
                                                   mine, theirs, mine / theirs,
                                                   "  (%.2fx over one thread)" % (ones[t] / mine) if threads > 1 else ""))


def distance_rows(build):
    """The group distances on one thread beside numpy.corrcoef of the same
    stacked maps, both pinned to one processor, runs alternating, medians of 5."""
    cpu = sorted(os.sched_getaffinity(0))[-1]
    every = os.sched_getaffinity(0)
    rng = np.random.default_rng(17)
    maps = rng.normal(size=(600, 60000)).astype(np.float32)
    command = ["taskset", "-c", str(cpu), build + "/bench/multivariate_bench", "--benchmark_format=json",
               "--benchmark_filter=^BM_GroupDistances_20x30_60000/1/"]
    mine, theirs, means, rest = [], [], [], []
    for _ in range(5):
        r = subprocess.run(command, capture_output=True, text=True, check=True)
        for b in benchmark_runs(r.stdout):
            mine.append(b["real_time"])
            means.append(b["centring_ms"])
            rest.append(b["distances_ms"])
        os.sched_setaffinity(0, {cpu})
        with blas_threads(1):
            # one untimed call first: the first after a child process runs
            # pays about 0.2 s for the pages the fork marked copy-on-write
            np.corrcoef(maps)
            start = time.perf_counter()
            np.corrcoef(maps)
            theirs.append((time.perf_counter() - start) * 1e3)
        os.sched_setaffinity(0, every)
    print("%-34s %10s %12s %7s" % ("", "ours ms", "numpy ms", "ratio"))
    print("%-34s %10.1f %12.1f %7.2f  (ours: means %.1f, deviations and products %.1f)"
          % ("group distances 20x30, one thread", median(mine), median(theirs), median(mine) / median(theirs),
             median(means), median(rest)))


def main():
    build = next((a for a in sys.argv[1:] if not a.startswith("--")), "build")
    if "--distances" in sys.argv:
        print("numpy BLAS:", blas_description())
        print("load average: %.1f %.1f %.1f on %d processors" % (os.getloadavg() + (os.cpu_count(),)))
        distance_rows(build)
        print("load average at the end: %.1f %.1f %.1f" % os.getloadavg())
        return
    if "--reduction" in sys.argv:
        print("numpy BLAS:", blas_description())
        print("load average: %.1f %.1f %.1f on %d processors" % (os.getloadavg() + (os.cpu_count(),)))
        reduction_rows(build)
        print("load average at the end: %.1f %.1f %.1f" % os.getloadavg())
        return
    rng = np.random.default_rng(17)
    x = rng.laplace(size=(60000, 30)) @ rng.normal(size=(30, 300)) + 0.1 * rng.normal(size=(60000, 300))
    maps = rng.normal(size=(600, 60000)).astype(np.float32)
    with tempfile.NamedTemporaryFile(suffix=".bin") as data:
        x.tofile(data.name)
        r = subprocess.run([build + "/bench/multivariate_bench", "--benchmark_format=json", "--benchmark_repetitions=5",
                            "--benchmark_report_aggregates_only=true", "--benchmark_filter=SpatialIca|GroupDistances"],
                           capture_output=True, text=True, check=True,
                           env=dict(os.environ, CXZN_ICA_DATA=data.name))
    ours, counters, parts = {}, {}, {}
    for b in benchmark_runs(r.stdout):
        if b.get("aggregate_name") == "median":
            ours[b["run_name"]] = b["real_time"]
            counters[b["run_name"]] = int(b.get("ica_iterations", 0))
            parts[b["run_name"]] = (b.get("centring_ms", 0.0), b.get("distances_ms", 0.0))
    print("numpy BLAS:", blas_description())
    print("load average: %.1f %.1f %.1f on %d processors" % (os.getloadavg() + (os.cpu_count(),)))
    print("%-34s %10s %12s %7s  %s" % ("", "ours ms", "reference ms", "ratio", "FastICA iterations (ours / ref)"))
    cores = os.cpu_count() or 1
    for label, name, threads in (("spatial ICA, one thread", "BM_SpatialIca_60000x300_30/1/iterations:1/real_time", 1),
                                 ("spatial ICA, 4 threads", "BM_SpatialIca_60000x300_30/4/iterations:1/real_time", 4),
                                 ("spatial ICA, 8 threads", "BM_SpatialIca_60000x300_30/8/iterations:1/real_time",
                                  min(8, cores))):
        times, iterations = [], 0
        with blas_threads(threads):
            for _ in range(5):
                y = x.copy()  # untimed, as the bench's copy
                start = time.perf_counter()
                _, iterations = numpy_ica(y)
                times.append((time.perf_counter() - start) * 1e3)
                del y
        if name in ours:
            print("%-34s %10.1f %12.1f %7.2f  %d / %d" % (label, ours[name], median(times), ours[name] / median(times),
                                                          counters[name], iterations))
    from sklearn.decomposition import FastICA
    ica = FastICA(n_components=30, algorithm="deflation", whiten="unit-variance", fun="logcosh", max_iter=200,
                  tol=1e-4, random_state=0)
    with blas_threads(1):
        sk = min(timeit.repeat(lambda: ica.fit_transform(x), number=1, repeat=1)) * 1e3
    print("%-34s %10s %12.1f" % ("sklearn FastICA (one thread)", "", sk))
    # the distances beside numpy.corrcoef on as many BLAS threads as ours
    # has workers (0: every processor)
    name = "BM_GroupDistances_20x30_60000/"
    for key, mine in sorted(ours.items()):
        if key.startswith(name):
            threads = int(key[len(name):].split("/")[0]) or cores
            centred = maps.astype(np.float64)
            centred -= centred.mean(axis=1, keepdims=True)
            with blas_threads(threads):
                theirs = median(timeit.repeat(lambda: np.corrcoef(maps), number=1, repeat=5)) * 1e3
                product = median(timeit.repeat(lambda: centred @ centred.T, number=1, repeat=5)) * 1e3
            print("%-34s %10.1f %12.1f %7.2f  (ours: means %.1f, deviations and products %.1f; numpy's product alone %.1f)"
                  % ("group distances 20x30, %d threads" % threads, mine, theirs, mine / theirs, *parts[key], product))
            del centred

if __name__ == "__main__":
    main()
