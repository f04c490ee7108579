#!/usr/bin/python3
"""Times the ICA plug-ins' kernels beside sklearn and numpy in one run.

Usage: /usr/bin/python3 bench/compare_multivariate.py <build folder>

Runs <build>/bench/multivariate_bench and times sklearn's FastICA
(n_components=30, algorithm="deflation", tanh) on 60,000 voxels x 300
volumes of 30 planted Laplacian sources, and numpy.corrcoef of the stacked
maps of 20 files x 30 components over 60,000 voxels.
"""
import json
import subprocess
import sys
import timeit

import numpy as np
from sklearn.decomposition import FastICA


def best_ms(f, repeat=1):
    return min(timeit.repeat(f, number=1, repeat=repeat)) * 1e3


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    r = subprocess.run([build + "/bench/multivariate_bench", "--benchmark_format=json"], capture_output=True,
                       text=True, check=True)
    ours = {b["name"].split("/")[0]: b["real_time"] for b in json.loads(r.stdout)["benchmarks"]}
    rng = np.random.default_rng(17)
    x = rng.laplace(size=(60000, 30)) @ rng.normal(size=(30, 300)) + 0.1 * rng.normal(size=(60000, 300))
    maps = rng.normal(size=(600, 60000)).astype(np.float32)
    ica = FastICA(n_components=30, algorithm="deflation", whiten="unit-variance", fun="logcosh", max_iter=200,
                  tol=1e-4, random_state=0)
    rows = [
        ("spatial ICA 60000x300, 30", "BM_SpatialIca_60000x300_30", lambda: ica.fit_transform(x)),
        ("group distances 20x30", "BM_GroupDistances_20x30_60000", lambda: np.corrcoef(maps)),
    ]
    print("%-28s %10s %12s" % ("", "ours ms", "reference ms"))
    for label, name, f in rows:
        print("%-28s %10.1f %12.1f" % (label, ours[name], best_ms(f)))


if __name__ == "__main__":
    main()
