#!/usr/bin/python3
"""Times mesh_time_course_bench beside numpy.

Usage: /usr/bin/python3 bench/compare_mesh_time_courses.py <build folder>

Runs <build>/bench/mesh_time_course_bench with its files in a temporary
folder; then numpy gathers and weights the same VTC samples for every vertex
of the sphere (indices and weights computed beforehand, untimed; vertices in
chunks so the gathered block fits in memory) and averages the same 10 patches
from a memmap of the MTC file. Prints both in milliseconds with their ratio
(targets: sampling 1.0 or less, patches 2.0 or less).
"""

import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np
from bench_json import benchmark_runs  # noqa: E402

V = 300
X0, Y0, Z0, RES, DX, DY, DZ = 40, 60, 50, 3, 58, 40, 46


def best_ms(stmt, number=1, repeat=3):
    return min(timeit.repeat(stmt, number=number, repeat=repeat)) / number * 1e3


def weights(verts):
    n = len(verts)
    idx = np.zeros((n, 40), dtype=np.int64)
    w = np.zeros((n, 40), dtype=np.float32)
    cnt = np.zeros(n, dtype=np.float32)
    for s, d in enumerate(np.arange(-1, 4, dtype=np.float32)):
        p = verts[:, :3] - d * verts[:, 3:]
        i = np.trunc(p).astype(np.int64)
        f = (p - i).astype(np.float32)
        ok = ((i[:, 0] > X0 + 1) & (i[:, 0] < X0 + RES * DX - RES) & (i[:, 1] > Y0 + 1) &
              (i[:, 1] < Y0 + RES * DY - RES) & (i[:, 2] > Z0 + 1) & (i[:, 2] < Z0 + RES * DZ - RES))
        vx, vy, vz = (i[:, 0] - X0) // RES, (i[:, 1] - Y0) // RES, (i[:, 2] - Z0) // RES
        ok &= (vx + 1 < DX) & (vy + 1 < DY) & (vz + 1 < DZ)
        cnt += ok
        for c in range(8):
            ox, oy, oz = c & 1, (c >> 1) & 1, (c >> 2) & 1
            idx[:, s * 8 + c] = np.where(ok, ((vz + oz) * DY + (vy + oy)) * DX + (vx + ox), 0)
            ww = (f[:, 0] if ox else 1 - f[:, 0]) * (f[:, 1] if oy else 1 - f[:, 1]) * (f[:, 2] if oz else 1 - f[:, 2])
            w[:, s * 8 + c] = np.where(ok, ww, 0)
    w /= np.maximum(cnt, 1)[:, None]
    return idx, w


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "mesh_time_course_bench")
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True,
                             env=dict(os.environ, CXZN_BENCH_DIR=d)).stdout
        factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
        ours = {b["name"].split("/")[0]: b["real_time"] * factors[b["time_unit"]]
                for b in benchmark_runs(out)}
        verts = np.fromfile(os.path.join(d, "vertices.f32"), dtype="<f4").reshape(-1, 6)
        samples = np.fromfile(os.path.join(d, "samples.i16"), dtype="<i2").reshape(-1, V)
        idx, w = weights(verts)

        def sample():
            out = np.empty((len(verts), V), dtype=np.float32)
            for a in range(0, len(verts), 2048):
                out[a:a + 2048] = np.einsum("vk,vkt->vt", w[a:a + 2048], samples[idx[a:a + 2048]],
                                            dtype=np.float32)
            return out

        patches = [np.array(line.split(), dtype=np.int64)
                   for line in open(os.path.join(d, "patches.txt")) if line.strip()]
        header = 4 + 8 + len("bench.vtc") + 1 + 1 + 25

        def patch_means():
            m = np.memmap(os.path.join(d, "bench.mtc"), "<f4", "r", offset=header).reshape(-1, V)
            return [m[p].mean(axis=0) for p in patches]

        rows = [("BM_SampleVtcOntoSphere", "VTC onto 163,842 vertices", best_ms(sample)),
                ("BM_PatchMeansFromMtc", "10 patches of 200 vertices, MTC", best_ms(patch_means, 20, 5))]
        print("%-36s %10s %10s %7s" % ("", "ours ms", "numpy ms", "ratio"))
        for key, label, theirs in rows:
            print("%-36s %10.2f %10.2f %7.2f" % (label, ours[key], theirs, ours[key] / theirs))


if __name__ == "__main__":
    main()
