#!/usr/bin/python3
"""Times renaming a folder of DICOM files: ours beside a plain read of each
file's first 64 KB and pydicom reading the same tags (stop_before_pixels).

Usage: /usr/bin/python3 bench/compare_dicom_renaming.py <build folder> [count]

Writes `count` (5000) files of 256 x 256 16-bit pixels (about 130 KB each)
under meaningless names into a temporary folder, runs
<build>/bench/dicom_renaming_bench on it and prints the times in milliseconds.
"""

import os
import subprocess
import sys
import tempfile
import time
import warnings

import numpy as np
import pydicom
from pydicom.data import get_testdata_file
from bench_json import benchmark_runs  # noqa: E402

warnings.simplefilter("ignore")
build = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 5000

with tempfile.TemporaryDirectory() as folder:
    ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
    ds.Rows, ds.Columns = 256, 256
    ds.PixelData = np.zeros((256, 256), dtype=np.uint16).tobytes()
    for i in range(count):
        ds.SeriesNumber = 1 + i // 1000
        ds.AcquisitionNumber = 1 + (i % 1000) // 20
        ds.InstanceNumber = 1 + i % 20
        ds.save_as(os.path.join(folder, "%08x" % (i * 2654435761 % (1 << 32))), write_like_original=True)

    env = dict(os.environ, CXZN_DICOM_RENAME_BENCH_DIR=folder)
    out = subprocess.run([os.path.join(build, "bench", "dicom_renaming_bench"), "--benchmark_format=json"],
                         env=env, check=True, capture_output=True, text=True).stdout
    times = {b["name"]: b["real_time"] for b in benchmark_runs(out)}

    start = time.perf_counter()
    for name in os.listdir(folder):
        d = pydicom.dcmread(os.path.join(folder, name), stop_before_pixels=True,
                            specific_tags=["PatientName", "SeriesNumber", "AcquisitionNumber", "InstanceNumber"])
        (d.SeriesNumber, d.AcquisitionNumber, d.InstanceNumber, d.PatientName)
    pydicom_ms = (time.perf_counter() - start) * 1000

print("files:                      %d" % count)
print("plain read of 64 KB each:   %8.1f ms" % times["BM_PlainRead64KB"])
print("headers walked (plan only): %8.1f ms" % times["BM_PlanRenaming"])
print("renaming the folder:        %8.1f ms" % times["BM_RenameFolder"])
print("pydicom, tags only:         %8.1f ms" % pydicom_ms)
