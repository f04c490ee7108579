"""The distortion correction of a sphere in numpy, written from the rule:

every iteration i of N moves each vertex by
    0.8 * (mean of its ring neighbours - it)
  + w_i * sum over its ring of d/|d| * (r - |d|)     (d = it - neighbour, r the
                                                    edge's length on the folded mesh)
from the positions before the iteration, then puts it back on the sphere of
radius R about (128, 128, 128). w_i = f * end + (1 - f) * start with f = i / N,
times (i + 1) / (0.05 N) while 0.05 N > i + 1, and 0 while i mod 300 < 60.
The mean linear distortion of an iteration is 100 * mean over edges (each once)
of |r - L| / L from the positions before it.

Usage:
  sphere_correction_reference.py SPHERE.srf FOLDED.srf N START END RADIUS RUN
prints the distortion of iterations 0 .. RUN-1, one per line, then the
distortion and the number of folded triangles (normal facing the other way
than most) after RUN iterations, then the vertex positions after RUN iterations.
"""
import struct
import sys

import numpy as np


def read_srf(path):
    b = open(path, 'rb').read()
    version, _, nv, nt = struct.unpack_from('<fiii', b, 0)
    xyz = np.frombuffer(b, '<f4', 3 * nv, 28).reshape(3, nv).T.astype(float)
    pos = 28 + 24 * nv + (32 if version >= 1.0 else 0) + 4 * nv
    rings = []
    for _ in range(nv):
        count = struct.unpack_from('<i', b, pos)[0]
        rings.append(np.frombuffer(b, '<i4', count, pos + 4).astype(int))
        pos += 4 + 4 * count
    tris = np.frombuffer(b, '<i4', 3 * nt, pos).reshape(nt, 3).astype(int)
    return xyz, rings, tris


def folded_triangles(p, tris, centre):
    a, b, c = p[tris[:, 0]], p[tris[:, 1]], p[tris[:, 2]]
    radial = np.einsum('ij,ij->i', np.cross(b - a, c - a), (a + b + c) / 3 - centre)
    majority = np.sign(radial.sum())
    return int(np.count_nonzero(np.sign(radial) != majority))


def main():
    sphere, folded = sys.argv[1], sys.argv[2]
    n_iter, start, end, radius, run = int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6]), int(sys.argv[7])
    p, rings, tris = read_srf(sphere)
    f, _, _ = read_srf(folded)
    src = np.concatenate([np.full(len(r), v) for v, r in enumerate(rings)])
    dst = np.concatenate(rings)
    count = np.array([len(r) for r in rings], float)
    ref = np.linalg.norm(f[src] - f[dst], axis=1)
    once = src < dst
    centre = np.array([128.0, 128.0, 128.0])

    def distortion(q):
        L = np.linalg.norm(q[src] - q[dst], axis=1)
        ok = once & (L > 0.001)
        return 100 * np.mean(np.abs(ref[ok] - L[ok]) / L[ok])

    for i in range(run):
        print(distortion(p))
        frac = i / n_iter
        w = frac * end + (1 - frac) * start
        ramp = 0.05 * n_iter
        if ramp > i + 1:
            w *= (i + 1) / ramp
        if i % 300 < 60:
            w = 0.0
        d = p[src] - p[dst]
        L = np.linalg.norm(d, axis=1)
        pull = np.where(L > 0.001, (ref - L) / np.where(L > 0.001, L, 1), 0.0)[:, None] * d
        length = np.stack([np.bincount(src, pull[:, k], len(p)) for k in range(3)], axis=1)
        mean = np.stack([np.bincount(src, p[dst, k], len(p)) for k in range(3)], axis=1)
        smooth = mean / count[:, None] - p
        q = p + 0.8 * smooth + w * length
        e = q - centre
        p = centre + radius * e / np.linalg.norm(e, axis=1)[:, None]
        if not np.all(np.isfinite(p)):
            break
    print(distortion(p), folded_triangles(p, tris, centre))
    for row in p:
        print(*row)


if __name__ == '__main__':
    main()
