#!/usr/bin/env python3
# Minimum cluster size of a surface map by Monte Carlo, written from the
# procedure in numpy (float32 where the program works in single precision).
#   cluster_threshold_reference.py MESH DEVIATES N T0        deviates from a file (N x n float32)
#   cluster_threshold_reference.py MESH - N T0 SEED          numpy's own normal deviates
# Prints E, the FWHM, S (the passes that bring the first noise map to the
# FWHM, given to every noise map), one line per iteration (hits, maximum,
# FWHM of the smoothed noise), L, the alpha column and the minimum size.
import sys
import numpy as np
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import connected_components
from scipy.stats import norm

f32 = np.float32
lines = open(sys.argv[1]).read().split('\n')
nv, nt = map(int, lines[0].split())
vert = np.array([[float(x) for x in l.split()] for l in lines[1:1 + nv]])
pos, values = vert[:, :3].astype(f32), vert[:, 4].astype(f32)
tri = np.array([[int(x) for x in l.split()] for l in lines[1 + nv:1 + nv + nt]])
rings = [[int(x) for x in l.split()][1:] for l in lines[1 + nv + nt:1 + 2 * nv + nt]]
N, t0 = int(sys.argv[3]), f32(float(sys.argv[4]))
if sys.argv[2] != '-':
    dev = np.fromfile(sys.argv[2], dtype='<f4').reshape(N, nv)
else:
    dev = np.random.default_rng(int(sys.argv[5])).standard_normal((N, nv)).astype(f32)

# Map type z: two-sided p of the lower threshold.
p = f32(2 * norm.sf(abs(float(t0))))
E = int(f32(nv) * p)
edges = np.array([(i, j) for i in range(nv) for j in rings[i] if j > i])
dpos = pos[edges[:, 1]] - pos[edges[:, 0]]
length = np.sqrt(((dpos[:, 0] * dpos[:, 0] + dpos[:, 1] * dpos[:, 1]) + dpos[:, 2] * dpos[:, 2]).astype(np.float64))
length = length[length > 0]
d = f32(length.mean())

def variances(v, float_products):
    v = v.astype(f32)
    dv = (v[edges[:, 1]] - v[edges[:, 0]]).astype(f32)
    sq = (v * v).astype(np.float64) if float_products else v.astype(np.float64) ** 2
    dsq = (dv * dv).astype(np.float64) if float_products else dv.astype(np.float64) ** 2
    s1, s2 = v.astype(np.float64).sum(), sq.sum()
    d1, d2, m = dv.astype(np.float64).sum(), dsq.sum(), len(dv)
    return (s2 - s1 * s1 / nv) / (nv - 1), (d2 - d1 * d1 / m) / (m - 1)

V, D = variances(values, False)
fwhm = f32(float(d) * np.sqrt(-2 * np.log(2) / np.log(1 + D / (-2 * V))))

def estimate(v):
    V, D = variances(v, True)
    a = -2 * V
    if V == 0 or a + D > -0.000001:
        return f32(1.0)
    return f32(float(d) * np.sqrt(-2 * np.log(2) / np.log(1 + D / a)))

deg = max(len(r) for r in rings)
nbr = np.full((nv, deg), -1)
for i, r in enumerate(rings):
    nbr[i, :len(r)] = r
has = nbr >= 0
count = (1 + has.sum(axis=1)).astype(f32)

def smooth(v):
    s = v.copy()
    for k in range(deg):
        s = np.where(has[:, k], (s + v[nbr[:, k]]).astype(f32), s)
    return (s / count).astype(f32)

def avevar_abs_z(v):
    ave = f32(np.cumsum(v, dtype=f32)[-1] / f32(nv))
    s = (v - ave).astype(f32)
    ep, var = np.cumsum(s, dtype=f32)[-1], np.cumsum(s * s, dtype=f32)[-1]
    var = f32(f32(var - f32(ep * ep) / f32(nv)) / f32(nv - 1))
    return (np.abs(s) / np.sqrt(var)).astype(f32)

p32 = pos
tarea = (0.5 * np.sqrt(np.sum(np.cross(p32[tri[:, 1]] - p32[tri[:, 0]], p32[tri[:, 2]] - p32[tri[:, 0]]).astype(f32) ** 2,
                              axis=1, dtype=f32).astype(np.float64))).astype(f32)
z0 = f32(norm.isf(float(p) / 2))

def iteration(v):
    v = avevar_abs_z(v)
    z, hits = z0, 0
    while hits < E:
        z = f32(z - f32(0.005))
        hits = int((v >= z).sum())
    mask = v >= z
    e = edges[mask[edges[:, 0]] & mask[edges[:, 1]]]
    g = coo_matrix((np.ones(len(e)), (e[:, 0], e[:, 1])), shape=(nv, nv))
    _, lab = connected_components(g, directed=False)
    lab[~mask] = -1
    inside = (lab[tri[:, 0]] >= 0) & (lab[tri[:, 0]] == lab[tri[:, 1]]) & (lab[tri[:, 0]] == lab[tri[:, 2]])
    areas = np.zeros(nv, dtype=f32)
    np.add.at(areas, lab[tri[inside, 0]], tarea[inside])
    sizes = np.minimum(np.floor((areas[np.unique(lab[mask])] + f32(0.5)).astype(f32)), 10000) if mask.any() else []
    sizes = [int(s) for s in sizes if s >= 1]
    return hits, max(sizes) if sizes else 0

print(E, repr(float(fwhm)))
v = dev[0].copy()
fw, passes = f32(0), 0
while fwhm > fw and passes < 500:
    v = smooth(v)
    fw = estimate(v)
    passes += 1
S = passes
print(S)
maxima = []
for i in range(N):
    if i > 0:
        v = dev[i].copy()
        for _ in range(S):
            v = smooth(v)
    fw = estimate(v)
    hits, mx = iteration(v)
    maxima.append(mx)
    print(hits, mx, repr(float(fw)))
L = max(maxima)
print(L)
hist = np.bincount(maxima, minlength=L + 1)
alpha, C, minimum = [], 0, 0
for s in range(L, 0, -1):
    C += hist[s]
    a = f32(f32(C) / f32(N))
    alpha.append(a)
    if a <= f32(0.05):
        minimum = s
if minimum == 0:
    minimum = L + 1
print(' '.join('%g' % a for a in alpha))
print(minimum)
