#!/usr/bin/python3
"""Times the tensor estimation benchmark beside dipy's OLS fit in one run.

Usage: /usr/bin/python3 bench/compare_dipy.py <build folder>

Both fit the same synthetic 96 x 96 x 60 DMR of 31 volumes (one b 0, thirty
directions of a golden-angle spiral at b 1000, a prolate tensor per voxel
turned about z) with ordinary least squares.
"""
import json
import subprocess
import sys
import timeit

import numpy as np
from dipy.core.gradients import gradient_table
from dipy.reconst.dti import TensorModel

X, Y, Z, N = 96, 96, 60, 31


def data():
    i = np.arange(N - 1)
    z = 1.0 - (i + 0.5) / (N - 1)
    r, phi = np.sqrt(1 - z * z), i * 2.399963229728653
    g = np.vstack([[0, 0, 0], np.column_stack([r * np.cos(phi), r * np.sin(phi), z])]).astype(np.float32)
    b = np.full(N, 1000.0)
    b[0] = 0
    x, y, zz = np.meshgrid(np.arange(X), np.arange(Y), np.arange(Z), indexing="ij")
    a = 0.05 * x + 0.03 * y + 0.1 * zz
    p = np.cos(a)[..., None] * g[:, 0] + np.sin(a)[..., None] * g[:, 1]
    adc = 0.3e-3 * (g * g).sum(1) + 1.4e-3 * p * p
    return np.rint(1000 * np.exp(-b * adc)).astype(np.int16), g.astype(np.float64), b


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    r = subprocess.run([build + "/bench/diffusion_bench", "--benchmark_format=json"], capture_output=True, text=True,
                       check=True)
    ours = next(b for b in json.loads(r.stdout)["benchmarks"] if b["name"].startswith("BM_FitTensorsOLS"))
    d, g, b = data()
    model = TensorModel(gradient_table(b, g), fit_method="OLS")
    fit_ms = min(timeit.repeat(lambda: model.fit(d), number=1, repeat=3)) * 1000
    print("%-28s %10s %10s" % ("", "ours ms", "dipy ms"))
    print("%-28s %10.1f %10.1f   (%d threads)" % ("OLS fit 96x96x60 x 31", ours["real_time"], fit_ms,
                                                  ours.get("threads", 0)))


if __name__ == "__main__":
    main()
