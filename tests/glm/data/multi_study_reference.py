# numpy/scipy reference of the multi-study GLMs over the files of
# multi_study_writer.py; prints one line of numbers per map.
#   fe  <folder> <zmode> <psc> <threshold> <separate> <ar> <vtc:design> ...
#       the stacked design (one line), the fixed-effects maps over the
#       common box (2P + 3 lines, one more with AR(1)) and the t map of the
#       predictors of interest
#   rfx <folder> <zmode> <psc> <threshold> <groups> <vtc:design> ...
#       the 1 + J(K + 1) random-effects maps, then the t maps of A
#       (ttest_1samp), A - B (ttest_rel) and A of two groups (ttest_ind;
#       groups: one digit 1 or 2 per subject) and of A + B (ttest_1samp)
import os
import struct
import sys

import numpy as np
from scipy import stats as st


def read_vtc(path):
    b = open(path, "rb").read()
    p = 2
    for _ in range(2):
        p = b.index(b"\0", p) + 1
    T, res, y0, y1, z0, z1, x0, x1 = struct.unpack_from("<8h", b, p)
    p += 16 + struct.calcsize("<hfffhh")
    # document axes: x = file Y, y = file Z, z = file X
    nx, ny, nz = (y1 - y0) // res, (z1 - z0) // res, (x1 - x0) // res
    data = np.frombuffer(b, "<i2", nx * ny * nz * T, p).astype(np.float64).reshape(nz, ny, nx, T)
    return data, (y0, z0, x0), (y1, z1, x1), res


def read_sdm(path):
    lines = open(path).read().split("\n")
    keys = {}
    i = 0
    while '"' not in lines[i]:
        if ":" in lines[i]:
            k, v = lines[i].split(":")
            keys[k.strip()] = int(v)
        i += 1
    names = lines[i].split('"')[1::2]
    P, T = keys["NrOfPredictors"], keys["NrOfDataPoints"]
    v = np.array([[float(x) for x in lines[i + 1 + t].split()] for t in range(T)])
    return names, v, keys["FirstConfoundPredictor"] - 1, keys["IncludesConstant"]


def read_rtc(path):
    lines = open(path).read().split("\n")
    i = next(k for k, l in enumerate(lines) if '"' in l)
    names = lines[i].split('"')[1::2]
    T = int(next(l for l in lines if l.startswith("NrOfDataPoints")).split(":")[1])
    v = np.array([[float(x) for x in lines[i + 1 + t].split()] for t in range(T)])
    return names, v, len(names), 0


def read_design(path):
    names, v, k, const = read_sdm(path) if path.lower().endswith(".sdm") else read_rtc(path)
    if not const:
        v = np.column_stack([v, np.ones(len(v))])
    return names, v, k


def zpart(y, use=None):
    u = y if use is None else y[use]
    sd = np.sqrt(max(0.0, np.mean(u ** 2) - np.mean(u) ** 2))
    return (y - u.mean()) / (sd if sd >= 0.01 else 1.0)


def fit(X, v):
    b = np.linalg.lstsq(X, v, rcond=None)[0]
    f = X @ b
    sst = np.sum((v - v.mean()) ** 2)
    ssm = np.sum((f - v.mean()) ** 2)
    return b, X.T @ v, sst, np.sqrt(ssm / sst) if sst > 0 else 0.0, v.mean(), v - f


def common(vtcs):
    res = vtcs[0][3]
    lo = np.max([v[1] for v in vtcs], axis=0)
    hi = np.min([v[2] for v in vtcs], axis=0)
    hi = hi - (hi - lo) % res
    n = (hi - lo) // res
    offs = [tuple(lo // res - np.array(v[1]) // res) for v in vtcs]
    return n, offs


def course(vtc, off, n, e):
    x, y, z = e % n[0], e // n[0] % n[1], e // (n[0] * n[1])
    return vtc[0][z + off[2], y + off[1], x + off[0]]


mode, folder = sys.argv[1], sys.argv[2]
zmode, psc, thr = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
pairs = [a.split(":") for a in sys.argv[7:]]
vtcs = [read_vtc(os.path.join(folder, p[0])) for p in pairs]
designs = [read_design(os.path.join(folder, p[1])) for p in pairs]
n, offs = common(vtcs)
N = int(np.prod(n))
S = len(pairs)
subjects = []
for p in pairs:
    s = p[0].split("_")[0]
    if s not in subjects:
        subjects.append(s)
subject_of = [subjects.index(p[0].split("_")[0]) for p in pairs]

if mode == "fe":
    separate, ar = int(sys.argv[6].split(",")[0]), int(sys.argv[6].split(",")[1])
    K = designs[0][2]
    G = {0: 1, 1: S, 2: len(subjects)}[separate]
    Ts = [len(d[1]) for d in designs]
    C = [d[1].shape[1] - K for d in designs]
    T = sum(Ts)
    blocks_int = np.zeros((T, K * G))
    blocks_conf = np.zeros((T, sum(C)))
    r = 0
    for s, (names, v, k) in enumerate(designs):
        g = {0: 0, 1: s, 2: subject_of[s]}[separate]
        blocks_int[r:r + Ts[s], g * K:(g + 1) * K] = v[:, :K]
        blocks_conf[r:r + Ts[s], sum(C[:s]):sum(C[:s + 1])] = v[:, K:]
        r += Ts[s]
    X = np.hstack([blocks_int, blocks_conf])
    X = X[:, np.any(X != 0, axis=0)]
    print(" ".join(repr(float(x)) for x in X.ravel()))
    P = X.shape[1]
    starts = np.cumsum([0] + Ts[:-1])
    base = None
    if zmode == 2:
        a = np.max(np.abs(X[:, :P - S]), axis=1)
        base = a <= 0.1
        if min(base[starts[s]:starts[s] + Ts[s]].sum() for s in range(S)) < 10:
            zmode = 1
    out = np.zeros((2 * P + 3 + ar, N))
    for e in range(N):
        parts = [course(vtcs[s], offs[s], n, e) for s in range(S)]
        if not min((p[0] + p[-1]) * 0.5 for p in parts) > thr:
            continue
        for s in range(S):
            if zmode == 1:
                parts[s] = zpart(parts[s])
            elif zmode == 2:
                parts[s] = zpart(parts[s], base[starts[s]:starts[s] + Ts[s]])
            if psc and parts[s].mean() > 0:
                parts[s] = (parts[s] / parts[s].mean() - 1) * 100 + 100
        v = np.concatenate(parts)
        b, c, sst, R, mean, res = fit(X, v)
        if ar:
            rr = np.corrcoef(res[:-1], res[1:])[0, 1]
            k = min(max(int(rr * 20 + 0.5) - 1, 0), 18)
            rho = (k + 1) / 20.0
            b, c, sst, R, mean, res = fit(X[1:] - rho * X[:-1], v[1:] - rho * v[:-1])
            out[2 * P + 3, e] = rr
        out[0, e] = R
        out[1, e] = sst
        out[2:P + 2, e] = b
        out[P + 2:2 * P + 2, e] = c
        out[2 * P + 2, e] = mean
    for row in out:
        print(" ".join(repr(float(x)) for x in row))
    # t of the default contrast (every predictor of interest) where the fit has an R.
    c = np.zeros(P)
    c[:P - sum(C)] = 1
    q = c @ np.linalg.pinv(X.T @ X) @ c
    b = out[2:P + 2]
    sigma2 = out[1] * (1 - out[0] ** 2) / (T - P)
    with np.errstate(all="ignore"):
        t = (c @ b) / np.sqrt(sigma2 * q)
    print(" ".join(repr(float(x)) for x in np.where(out[0] > 0, t, 0.0)))
else:
    groups = [int(c) for c in sys.argv[6]]
    K = designs[0][2]
    ref_names = designs[0][0][:K]
    J = len(subjects)
    maps = np.zeros((1 + J * (K + 1), N))
    invalid = np.zeros((J, N), bool)
    for h in range(J):
        studies = [s for s in range(S) if subject_of[s] == h]
        sums = np.zeros((K, N))
        const = np.zeros(N)
        count = np.zeros(K)
        for s in studies:
            names, X, k = designs[s]
            T = len(X)
            use = [(i, ref_names.index(names[i])) for i in range(k) if names[i] in ref_names]
            for _, g in use:
                count[g] += 1
            for e in range(N):
                if invalid[h, e]:
                    continue
                y = course(vtcs[s], offs[s], n, e).copy()
                if not (y[T // 2] + y[T - 1]) * 0.5 > thr:
                    invalid[h, e] = True
                    continue
                if zmode:
                    y = zpart(y)
                if psc and y.mean() > 0:
                    y = (y / y.mean() - 1) * 100 + 100
                b = fit(X, y)[0]
                const[e] += b[-1]
                for i, g in use:
                    sums[g, e] += b[i] / b[-1] if (zmode == 0 and not psc and b[-1] != 0) else b[i]
        m = len(studies)
        for e in range(N):
            if invalid[h, e]:
                continue
            A = const[e] / m
            for g in range(K):
                v = (sums[g, e] / count[g] if count[g] else 0.0) if m > 1 else sums[g, e]
                maps[1 + h * (K + 1) + g, e] = v * A if (zmode == 0 and not psc) else v
            maps[1 + h * (K + 1) + K, e] = A
        maps[1 + h * (K + 1) + K, invalid[h]] = -999.999
    maps[0] = ~np.any(invalid, axis=0)
    for row in maps:
        print(" ".join(repr(float(x)) for x in row))
    A = np.array([maps[1 + h * (K + 1)] for h in range(J)])
    B = np.array([maps[2 + h * (K + 1)] for h in range(J)])
    valid = maps[0] > 0
    g = np.array(groups)
    with np.errstate(all="ignore"):
        for t in (st.ttest_1samp(A, 0, axis=0).statistic, st.ttest_rel(A, B, axis=0).statistic,
                  st.ttest_ind(A[g == 1], A[g == 2], axis=0, equal_var=True).statistic,
                  st.ttest_1samp(A + B, 0, axis=0).statistic):
            print(" ".join(repr(float(x)) for x in np.where(valid, t, 0.0)))
