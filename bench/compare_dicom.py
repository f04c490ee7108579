#!/usr/bin/python3
"""Times loading a DICOM series: ours beside a plain read, pydicom and dcmtk.

Usage: /usr/bin/python3 bench/compare_dicom.py <build folder> [count]

Also times an FMR created from the same files (project_creation_bench: 30
slices x count / 30 volumes) beside a plain read and write of the same bytes,
and pydicom reading the folder into one array.

Writes `count` (3000) 64 x 64 files with pydicom into a temporary folder,
runs <build>/bench/dicom_load_bench on them (every file read once for its
header and pixels, and a plain read of the same files), then times pydicom's
dcmread with pixel_array and dcmtk's dcmdump over the same files, and prints
the times side by side in milliseconds.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np
import pydicom
from pydicom.data import get_testdata_file


def write_series(folder, count):
    template = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
    rng = np.random.default_rng(3)
    for i in range(count):
        template.InstanceNumber = i + 1
        template.PixelData = rng.integers(0, 4000, size=(64, 64), dtype="<i2").tobytes()
        template.save_as(os.path.join(folder, "img-%05d.dcm" % (i + 1)))


def ours(build, folder, program="dicom_load_bench"):
    env = dict(os.environ, CXZN_DICOM_BENCH_DIR=folder)
    out = subprocess.run([os.path.join(build, "bench", program), "--benchmark_format=json"],
                         capture_output=True, text=True, check=True, env=env)
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return {b["name"]: b["real_time"] * factors[b["time_unit"]] for b in json.loads(out.stdout)["benchmarks"]}


def best_ms(fn, repeat=3):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        fn()
        best = min(best, (time.perf_counter() - start) * 1e3)
    return best


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    folder = tempfile.mkdtemp()
    try:
        write_series(folder, count)
        files = sorted(os.path.join(folder, f) for f in os.listdir(folder))
        times = ours(sys.argv[1], folder)
        times["pydicom dcmread + pixel_array"] = best_ms(
            lambda: [pydicom.dcmread(f).pixel_array for f in files])
        if shutil.which("dcmdump"):
            times["dcmtk dcmdump (one process)"] = best_ms(
                lambda: subprocess.run(["dcmdump", "-q"] + files, stdout=subprocess.DEVNULL, check=True))
        for name, ms in times.items():
            print(f"{name:<36} {ms:>10.1f} ms")
        ratio = times["BM_LoadDicomWithHeader"] / times["BM_PlainRead"]
        print(f"loader / plain read: {ratio:.2f} (goal: within 2)")
        # Project creation from the same files: 30 slices x (count / 30) volumes.
        creation = ours(sys.argv[1], folder, "project_creation_bench")
        creation["pydicom folder into one array"] = best_ms(
            lambda: np.stack([pydicom.dcmread(f).pixel_array for f in files]))
        for name, ms in creation.items():
            print(f"{name:<36} {ms:>10.1f} ms")
        ratio = creation["BM_CreateFmrFromDicomSeries"] / creation["BM_PlainReadAndWrite"]
        print(f"creation / plain read and write: {ratio:.2f} (goal: within 2)")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
