"""Reference morphing steps in numpy for the morphing engine tests.

Written from the rules: every vertex moves by a sum of terms computed from the
positions before the iteration (smoothing = mean neighbour offset; edge length
= sum over edges of d/|d| (target - |d|); surface finding = force * tanh((target
- I) / 100) along the normal, I sampled with scipy's map_coordinates, order 1;
sphere = force * tanh((R - |e|) / 100) * e; unfolding = a push in x, y).

Usage:
  morphing_reference.py smooth FILE PASSES RIPPLE ITER FORCE   icosphere, Jacobi smoothing
  morphing_reference.py step DIR CASE                          one iteration of a case
"""
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mesh_fixtures import icosphere, rings, write_srf  # noqa: E402


def ring_normals(v, rg):
    out = np.zeros_like(v)
    for i, r in enumerate(rg):
        s = np.zeros(3)
        for k in range(len(r)):
            a, b = v[r[k]], v[r[(k + 1) % len(r)]]
            n = np.cross(v[i] - a, a - b)
            ln = np.linalg.norm(n)
            s += n / ln if ln > 0 else n
        s /= len(r)
        ln = np.linalg.norm(s)
        out[i] = s / (ln if ln > 0 else 1)
    return out


def smooth(v, rg, iters, force):
    v = v.copy()
    for _ in range(iters):
        mean = np.array([v[r].mean(axis=0) for r in rg])
        v = v + force * (mean - v)
    return v


def length_force(p, rg, v, target):
    out = np.zeros(3)
    for j, nb in enumerate(rg[v]):
        d = p[v] - p[nb]
        L = np.linalg.norm(d)
        if L > 0.001:
            out += d / L * (target(v, j) - L)
    return out


def main():
    mode = sys.argv[1]
    if mode == 'smooth':
        passes, ripple, iters, force = int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6])
        v, t = icosphere(passes, ripple)
        write_srf(sys.argv[2], 4.0, 0, v, [(0, 0, 0)] * len(v), t, [0] * len(v))
        for p in smooth(v, rings(len(v), t), iters, force):
            print(*p)
        return
    out, case = sys.argv[2], sys.argv[3]
    v, t = icosphere(2, 0.2)
    # A sphere of radius 20 about (32, 32, 32) in a 64^3 volume.
    v = (v - 128) * 0.4 + 32
    v = v.astype(np.float32).astype(float)
    rg = rings(len(v), t)
    normals = ring_normals(v, rg).astype(np.float32).astype(float)
    codes = [0] * len(v)
    z, y, x = np.mgrid[0:64, 0:64, 0:64]
    vol = np.clip(255 - 9 * np.sqrt((x - 32.0) ** 2 + (y - 31.0) ** 2 + (z - 33.0) ** 2), 0, 255).astype(np.uint8)
    vol.tofile(out + '/volume.raw')
    folded = None
    if case == 'find':
        from scipy.ndimage import map_coordinates
        I = map_coordinates(vol.astype(float), [v[:, 2], v[:, 1], v[:, 0]], order=1)
        avg = np.mean([np.linalg.norm(v[i] - v[j]) for i in range(len(v)) for j in rg[i] if j >= i])
        new = []
        for i in range(len(v)):
            S = v[rg[i]].mean(axis=0) - v[i]
            L = length_force(v, rg, i, lambda a, b: avg)
            G = 0.5 * np.tanh((100 - I[i]) / 100)
            new.append(v[i] + G * normals[i] + 0.1 * S + 0.2 * L)
    elif case == 'sphere':
        c = v.mean(axis=0)
        new = []
        for i in range(len(v)):
            e = v[i] - c
            R = 0.8 * np.tanh((30 - np.linalg.norm(e)) / 100)
            S = v[rg[i]].mean(axis=0) - v[i]
            new.append(v[i] + R * e + 0.05 * S)
    elif case == 'unfold':
        codes = [10002 if i % 7 == 0 else (10024 if i % 7 == 1 else 0) for i in range(len(v))]
        new = []
        for i in range(len(v)):
            S = v[rg[i]].mean(axis=0) - v[i]
            U = np.zeros(3)
            if normals[i][2] < 0.3:
                if codes[i] == 10002:
                    a, b = -2.0, 10.0
                    U[:2] = 0.3 * np.array([a, -b]) / np.hypot(a, b)
                else:
                    r = v[i][:2] - np.array([30.0, 34.0])
                    if np.linalg.norm(r) > 1:
                        U[:2] = 0.3 * r / np.linalg.norm(r)
            new.append(v[i] + 0.1 * S + U)
    elif case == 'border':
        # Every eleventh vertex deleted: its neighbours follow the border rule
        # (valid edges only, half a spring to the average length).
        codes = [-1000 if i % 11 == 0 else 0 for i in range(len(v))]
        ok = [c >= 0 for c in codes]
        avg = np.mean([np.linalg.norm(v[i] - v[j]) for i in range(len(v)) for j in rg[i] if j >= i and ok[i] and ok[j]])
        new = []
        for i in range(len(v)):
            if not ok[i]:
                new.append(v[i])
                continue
            if all(ok[j] for j in rg[i]):
                S = v[rg[i]].mean(axis=0) - v[i]
            else:
                terms = []
                for j in rg[i]:
                    if ok[j]:
                        d = v[j] - v[i]
                        L = np.linalg.norm(d)
                        terms.append(0.5 * d + 0.5 * d / L * (L - avg))
                S = np.mean(terms, axis=0)
            new.append(v[i] + 0.2 * S)
    elif case == 'reference':
        folded = v.copy()
        v = smooth(v, rg, 10, 0.5).astype(np.float32).astype(float)
        normals = ring_normals(v, rg).astype(np.float32).astype(float)
        ref = lambda a, j: np.linalg.norm(folded[a] - folded[rg[a][j]])
        new, dsum, dcount = [], 0.0, 0
        for i in range(len(v)):
            new.append(v[i] + 0.1 * length_force(v, rg, i, ref))
            for j, nb in enumerate(rg[i]):
                L = np.linalg.norm(v[i] - v[nb])
                if i < nb and L > 0.001:
                    dsum += abs(ref(i, j) - L) / L
                    dcount += 1
        print(100 * dsum / dcount, dcount)
    write_srf(out + '/mesh.srf', 4.0, 0, v, normals, t, codes)
    if folded is not None:
        write_srf(out + '/folded.srf', 4.0, 0, folded, normals, t, codes)
    for p in new:
        print(*p)


if __name__ == '__main__':
    main()
