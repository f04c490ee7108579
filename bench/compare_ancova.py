#!/usr/bin/python3
"""Times the map-wise ANCOVA benchmarks beside a vectorised numpy version of the same per-voxel fits, one run.

Usage: /usr/bin/python3 bench/compare_ancova.py <build folder> [<build folder of the last tree>]

20 subjects x 4 conditions over 128^3 voxels: one within factor (MS A, MS A x S, level means), one within and
one between factor (2 groups: MS A, S/G, G, G x A, A x S/G, cell means), regression ANCOVA (2 groups, 2
covariates: full, reduced and slopes models by least squares). On a table of 100,000 subjects: the
three-factor repeated-measures ANOVA (2 x 3 x 4 cells: every effect and its error term) and the one-factor
ANCOVA (3 groups, 2 covariates: full, reduced and slopes models, adjusted means).

With CXZN_CPU set to a processor, it instead times the map-wise designs on one thread: ours (one worker
thread) and numpy (run with OPENBLAS_NUM_THREADS=1) pinned to that processor, taking turns five times;
medians of five with the load average. The designs: the three above, and design 11 (2 groups, 2
covariates) on the maps of a 6-subject RFX GLM (2 conditions and the constant per subject) over 64^3
and 128^3 voxels, the small design where a fixed part per call would show; then designs 1, 2 (2 x 2
within), 3 and 11 over the first 106,720 and 426,880 voxels of the maps, each with the part of its time
that does not grow with the voxels (the line through the two sizes at 0 voxels), ours and numpy's.
The same designs also as the document runs them (ancova_document_gui_bench: the program's progress
dialog and events, the AVA file). Given the build folder of the last tree, its bench programs take
their turns too, and each row shows its time beside today's.

With CXZN_CPUS set to four processors (as taskset takes them, "10-13"), it instead times ours on one
and on four of them beside the machine's yardstick (diffusion_bench's tensor fit) on one and four,
taking turns five times: each design's gain on four, the yardstick's, and the gain as a share of it.
"""
import itertools
import os
import subprocess
import sys
import time

import numpy as np
from bench_json import benchmark_runs  # noqa: E402

N, A, VOX = 20, 4, 128 ** 3
rng = np.random.default_rng(3)
Y = (1000 + rng.standard_normal((VOX, N, A))).astype(np.float32)
groups = np.arange(N) % 2


def one_within(Y=Y):
    """MS A, MS A x S and the level means from the bracket terms (sums of the subjects, the levels, all)."""
    y = Y.astype(np.float64)
    sa = y.sum(axis=1)
    sn = y.sum(axis=2)
    T = sa.sum(axis=1)
    Q = np.einsum("vsa,vsa->v", y, y)
    cf = T * T / (N * A)
    ss_a = (sa * sa).sum(axis=1) / N - cf
    ss_s = (sn * sn).sum(axis=1) / A - cf
    return ss_a / (A - 1), (Q - cf - ss_a - ss_s) / ((A - 1) * (N - 1)), sa / N


def mixed(Y=Y):
    """MS A, S/G, G, G x A, A x S/G and the cell means from the bracket terms."""
    y = Y.astype(np.float64)
    sa = y.sum(axis=1)
    sn = y.sum(axis=2)
    T = sa.sum(axis=1)
    Q = np.einsum("vsa,vsa->v", y, y)
    cf = T * T / (N * A)
    ga = np.stack([y[:, groups == g, :].sum(axis=1) for g in (0, 1)], axis=1)   # voxel, group, level
    ng = np.array([(groups == g).sum() for g in (0, 1)], dtype=np.float64)
    gs = ga.sum(axis=2)
    ss_g = (gs * gs / (ng * A)).sum(axis=1) - cf
    ss_sg = (sn * sn).sum(axis=1) / A - cf - ss_g
    ss_a = (sa * sa).sum(axis=1) / N - cf
    ss_ga = (ga * ga / ng[:, None]).sum(axis=(1, 2)) - cf - ss_g - ss_a
    ss_asg = Q - cf - ss_g - ss_sg - ss_a - ss_ga
    return ss_a / 3, ss_sg / 18, ss_g, ss_ga / 3, ss_asg / 54, ga / ng[:, None]


def regression(Y=Y):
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


def two_within(Y=Y):
    """2 x 2 within (condition = A + 2 B): MS of A, B, A x B and of their errors with the subjects, cell means."""
    y = Y.astype(np.float64).reshape(len(Y), N, 2, 2)   # voxel, subject, B, A
    c = y.sum(axis=1)
    sa = y.sum(axis=2)
    sb = y.sum(axis=3)
    s = sb.sum(axis=2)
    a = c.sum(axis=1)
    b = c.sum(axis=2)
    T = a.sum(axis=1)
    Q = np.einsum("vsba,vsba->v", y, y)
    cf = T * T / (4 * N)
    ss_a = (a * a).sum(axis=1) / (2 * N) - cf
    ss_b = (b * b).sum(axis=1) / (2 * N) - cf
    ss_ab = (c * c).sum(axis=(1, 2)) / N - cf - ss_a - ss_b
    ss_s = (s * s).sum(axis=1) / 4 - cf
    ss_as = (sa * sa).sum(axis=(1, 2)) / 2 - cf - ss_a - ss_s
    ss_bs = (sb * sb).sum(axis=(1, 2)) / 2 - cf - ss_b - ss_s
    ss_abs = Q - cf - ss_a - ss_b - ss_ab - ss_s - ss_as - ss_bs
    return ss_a, ss_b, ss_ab, ss_as / (N - 1), ss_bs / (N - 1), ss_abs / (N - 1), c / N


# The designs over the first voxels of the maps (the bench's rows over fewer voxels), and the same
# designs run by the document as the program runs them (ancova_document_gui_bench: its progress dialog,
# the events processed while it asks for a cancel, the AVA file).
SIZES = (106720, 426880)
OVER = (("1", "BM_AncovaOneWithinOver", lambda v: one_within(Y[:v])),
        ("2", "BM_AncovaTwoWithinOver", lambda v: two_within(Y[:v])),
        ("3", "BM_AncovaMixedOver", lambda v: mixed(Y[:v])),
        ("11", "BM_AncovaRegressionOver", lambda v: regression(Y[:v])))
DOCUMENT = {"BM_AncovaOneWithinOver": "BM_DocumentAncovaOneWithin", "BM_AncovaTwoWithinOver": "BM_DocumentAncovaTwoWithin",
            "BM_AncovaMixedOver": "BM_DocumentAncovaMixed", "BM_AncovaRegressionOver": "BM_DocumentAncovaRegression"}


RFX_N, RFX_V = 6, 3


def rfx_maps(edge):
    r = np.random.default_rng(7)
    betas = r.standard_normal((RFX_N * RFX_V, edge ** 3)).astype(np.float32)
    betas[RFX_V - 1::RFX_V] += 1000
    return np.ones(edge ** 3, np.float32), betas


RFX = {edge: rfx_maps(edge) for edge in (64, 128)}


def rfx_regression(edge, j=1):
    """Design 11 on the second condition: each subject's value is its constant plus the condition's beta;
    voxels outside the GLM (map 0 is 0) or with a value of 0 are skipped."""
    inside, betas = RFX[edge]
    y = (betas[RFX_V - 1::RFX_V] + betas[j - 1::RFX_V]).T.astype(np.float64)
    keep = (inside != 0) & (y != 0).all(axis=1)
    n = RFX_N
    g = np.arange(n) % 2
    z = np.array([[20 + ((i * 2 + k) ** 2 * 3) % 17 for k in range(2)] for i in range(n)], dtype=np.float64)
    z -= z.mean(axis=0)
    e = np.where(g == 0, 1.0, -1.0)[:, None]
    X = np.hstack([np.ones((n, 1)), e, z])
    R = np.hstack([np.ones((n, 1)), z])
    H = np.hstack([X, e * z])
    res, betas_x = [], None
    for M in (X, R, H):
        P = np.linalg.pinv(M.T @ M) @ M.T
        b = y @ P.T
        betas_x = b if betas_x is None else betas_x
        fit = b @ M.T
        res.append(((fit - fit.mean(axis=1, keepdims=True)) ** 2).sum(axis=1))
    ss_t = ((y - y.mean(axis=1, keepdims=True)) ** 2).sum(axis=1)
    out = np.zeros((8, len(y)), np.float32)
    out[0] = res[0] - res[1]
    out[1] = (ss_t - res[0]) / (n - 4)
    out[2:6] = betas_x.T
    out[6] = (res[2] - res[0]) / 2
    out[7] = ss_t - res[2]
    out[:, ~keep] = 0
    return out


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
              ("regression G 2 C 2 (11)", "BM_AncovaRegression", regression),
              ("11 on 6-subject RFX, 64^3", "BM_AncovaRfxGlmRegression/64", lambda: rfx_regression(64)),
              ("11 on 6-subject RFX, 128^3", "BM_AncovaRfxGlmRegression/128", lambda: rfx_regression(128)))


def bench_key(name):
    """A bench's name without its iteration and timing suffixes."""
    return "/".join(part for part in name.split("/") if not part.startswith(("iterations", "real_time")))


def median(times):
    return sorted(times)[len(times) // 2]


def one_thread(build, cpu, old_build=None):
    os.sched_setaffinity(0, {int(cpu)})
    env = dict(os.environ, CXZN_BENCH_THREADS="1")
    filt = "|".join([bench.split("/")[0] for _, bench, _ in ONE_THREAD] + [bench for _, bench, _ in OVER])
    builds = {"ours": build} if not old_build else {"ours": build, "last": old_build}
    keys = [bench for _, bench, _ in ONE_THREAD] + ["%s/%d" % (b, v) for _, bench, _ in OVER for v in SIZES
                                                    for b in (bench, DOCUMENT[bench])]
    times = {(who, k): [] for who in list(builds) + ["numpy"] for k in keys}
    for _ in range(5):
        for who, folder in builds.items():
            cmd = ["taskset", "-c", cpu, folder + "/bench/ancova_bench", "--benchmark_format=json",
                   "--benchmark_filter=" + filt]
            documents = ["taskset", "-c", cpu, folder + "/bench/ancova_document_gui_bench", "--benchmark_format=json"]
            for c in (cmd, documents):
                r = subprocess.run(c, capture_output=True, text=True, check=True, env=env)
                for b in benchmark_runs(r.stdout):
                    if b.get("run_type") != "aggregate" and (who, bench_key(b["name"])) in times:
                        times[(who, bench_key(b["name"]))].append(b["real_time"])
        for _, bench, model in ONE_THREAD:
            times[("numpy", bench)].append(ms(model))
        for _, bench, model in OVER:
            for v in SIZES:
                times[("numpy", "%s/%d" % (bench, v))].append(ms(lambda: model(v)))
                times[("numpy", "%s/%d" % (DOCUMENT[bench], v))] = times[("numpy", "%s/%d" % (bench, v))]
    med = lambda who, k: median(times[(who, k)])
    last = lambda k: ", last tree %6.1f ms (ratio %.2f)" % (med("last", k), med("last", k) / med("numpy", k)) \
        if old_build else ""
    print("load average: %.1f %.1f %.1f on %d processors" % (os.getloadavg() + (os.cpu_count(),)))
    for label, bench, _ in ONE_THREAD:
        print("%-28s one thread: ours %6.1f ms, numpy %6.1f ms, ratio %.2f (aim <= 0.9)%s"
              % (label, med("ours", bench), med("numpy", bench), med("ours", bench) / med("numpy", bench),
                 last(bench)))
    for code, maps_bench, _ in OVER:
        for how, bench in (("maps", maps_bench), ("document", DOCUMENT[maps_bench])):
            for v in SIZES:
                k = "%s/%d" % (bench, v)
                print("design %-2s %-8s %7d voxels, one thread: ours %6.1f ms, numpy %6.1f ms, ratio %.2f (aim <= 0.9)%s"
                      % (code, how, v, med("ours", k), med("numpy", k), med("ours", k) / med("numpy", k), last(k)))
            # The line through the two sizes at 0 voxels: the part of a run that does not grow with them.
            fixed = lambda who: (SIZES[1] * med(who, "%s/%d" % (bench, SIZES[0])) -
                                 SIZES[0] * med(who, "%s/%d" % (bench, SIZES[1]))) / (SIZES[1] - SIZES[0])
            print("design %-2s %-8s fixed part of a run: ours %6.1f ms, numpy %6.1f ms%s"
                  % (code, how, fixed("ours"), fixed("numpy"),
                     ", last tree %6.1f ms" % fixed("last") if old_build else ""))


FOUR_THREADS = ("BM_AncovaOneWithin", "BM_AncovaMixed", "BM_AncovaRegression", "BM_AncovaRfxGlmRegression/64",
                "BM_AncovaRfxGlmRegression/128")


def four_threads(build, cpus):
    first = cpus.split("-")[0].split(",")[0]

    def ours(threads):
        env = dict(os.environ, CXZN_BENCH_THREADS=str(threads))
        r = subprocess.run(["taskset", "-c", cpus if threads > 1 else first, build + "/bench/ancova_bench",
                            "--benchmark_format=json", "--benchmark_filter=" +
                            "|".join(sorted({b.split("/")[0] for b in FOUR_THREADS}))],
                           capture_output=True, text=True, check=True, env=env)
        return {bench_key(b["name"]): b["real_time"] for b in benchmark_runs(r.stdout)
                if bench_key(b["name"]) in FOUR_THREADS}

    def yardstick(threads):
        r = subprocess.run(["taskset", "-c", cpus if threads > 1 else first, build + "/bench/diffusion_bench",
                            "--benchmark_format=json", "--benchmark_filter=BM_FitTensorsOLS",
                            "--benchmark_min_time=0.3"], capture_output=True, text=True, check=True)
        return benchmark_runs(r.stdout)[0]["real_time"]

    loads = [os.getloadavg()]
    times = {(b, t): [] for b in FOUR_THREADS + ("yardstick",) for t in (1, 4)}
    for _ in range(5):
        for t in (1, 4):
            for b, ms_ in ours(t).items():
                times[(b, t)].append(ms_)
            times[("yardstick", t)].append(yardstick(t))
    loads.append(os.getloadavg())
    print("load average before %.1f %.1f %.1f, after %.1f %.1f %.1f on %d processors"
          % (loads[0] + loads[1] + (os.cpu_count(),)))
    gain = lambda b: median(times[(b, 1)]) / median(times[(b, 4)])
    print("%-32s %9.1f ms %9.1f ms  x%.2f (the yardstick)" % (
        "tensor fit 96x96x60 x 31", median(times[("yardstick", 1)]), median(times[("yardstick", 4)]),
        gain("yardstick")))
    for b in FOUR_THREADS:
        print("%-32s %9.1f ms %9.1f ms  x%.2f  %.2f of the yardstick (aim >= 0.9)" % (
            b, median(times[(b, 1)]), median(times[(b, 4)]), gain(b), gain(b) / gain("yardstick")))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    if os.environ.get("CXZN_CPU"):
        one_thread(build, os.environ["CXZN_CPU"], sys.argv[2] if len(sys.argv) > 2 else None)
        return
    if os.environ.get("CXZN_CPUS"):
        four_threads(build, os.environ["CXZN_CPUS"])
        return
    r = subprocess.run([build + "/bench/ancova_bench", "--benchmark_format=json"], capture_output=True, text=True,
                       check=True)
    ours = {b["name"].split("/")[0]: b["real_time"] for b in benchmark_runs(r.stdout)}
    print("%-28s %10s %10s" % ("", "ours ms", "numpy ms"))
    print("%-28s %10.1f %10.1f" % ("one within (code 1)", ours["BM_AncovaOneWithin"], ms(one_within)))
    print("%-28s %10.1f %10.1f" % ("one within, G 2 (code 3)", ours["BM_AncovaMixed"], ms(mixed)))
    print("%-28s %10.1f %10.1f" % ("regression G 2 C 2 (11)", ours["BM_AncovaRegression"], ms(regression)))
    print("%-28s %10.1f %10.1f" % ("table RM 2x3x4, n 100000", ours["BM_TableRepeatedThreeWithin"],
                                    ms(table_repeated)))
    print("%-28s %10.1f %10.1f" % ("table ANCOVA G 3 C 2, n 1e5", ours["BM_TableAncova"], ms(table_ancova)))


if __name__ == "__main__":
    main()
