#!/usr/bin/python3
"""Times opening and reading a VMR file beside nibabel loading the same voxels.

Usage: /usr/bin/python3 bench/compare_vmr_io.py <build folder> [edge]

Writes a version-3 VMR of edge^3 (default 256) bytes and the same voxels as
an uncompressed NIfTI file, then, five times in turn: vmr_io_bench's
BM_OpenVmrFirst (the document's open) and BM_ReadVmrFirst (the file's
record), each the first of its fresh process as a user opens one, beside
nibabel's load of the NIfTI with its array read into memory, the first large
one of a fresh Python (after a small one, so that only the memory is new);
and BM_ReadVmr (a 256^3 file read again and again in one process) beside
nibabel's load repeated in this process. Medians of five in milliseconds,
with the load average; when CXZN_CPU names processors (e.g. 12), ours is
pinned to them with taskset and nibabel runs on the same ones.
"""

import os
import struct
import subprocess
import sys
import tempfile
import timeit

import numpy as np

from compare_v16_open import vmr_io_arguments
from bench_json import benchmark_runs  # noqa: E402


def write_files(folder, n):
    z, y, x = np.ogrid[:n, :n, :n]
    v = ((x * 7 + y * 13 + z * 3) % 97).astype(np.uint8)
    v += np.where((x - n / 2) ** 2 + (y - n / 2.2) ** 2 + (z - n / 1.9) ** 2 < (0.38 * n) ** 2, 120, 0).astype(np.uint8)
    vmr = os.path.join(folder, "bench.vmr")
    with open(vmr, "wb") as f:
        f.write(struct.pack("<4h", 3, n, n, n))
        f.write(v.tobytes())
        f.write(struct.pack("<4h", 0, 0, 0, n))                                              # offsets, framing cube
        f.write(struct.pack("<2i12f2i4f", 0, 0, *([0.0] * 12), n, n, float(n), float(n), 1.0, 0.0))   # position
        f.write(struct.pack("<ib3f2b3i", 0, 1, 1.0, 1.0, 1.0, 0, 0, -1, -1, -1))           # trailer
    import nibabel
    nii = os.path.join(folder, "bench.nii")
    nibabel.save(nibabel.Nifti1Image(v.transpose(2, 1, 0), np.eye(4)), nii)
    small = os.path.join(folder, "small.nii")
    nibabel.save(nibabel.Nifti1Image(v[:8, :8, :8].copy(), np.eye(4)), small)
    return vmr, nii, small


FRESH = """
import sys, time, numpy as np, nibabel
np.asanyarray(nibabel.load(sys.argv[1], mmap=False).dataobj)
t = time.perf_counter()
np.asanyarray(nibabel.load(sys.argv[2], mmap=False).dataobj)
print((time.perf_counter() - t) * 1e3)
"""


def nibabel_fresh(small, nii):
    cmd = [sys.executable, "-c", FRESH, small, nii]
    return float(subprocess.run(cmd, capture_output=True, text=True, check=True).stdout)


def ours_once(program, vmr, name):
    env = dict(os.environ, CXZN_VMR_FILE=vmr)
    cmd = [program, "--benchmark_format=json", "--benchmark_filter=" + name]
    cpu = os.environ.get("CXZN_CPU")
    if cpu:
        cmd = ["taskset", "-c", cpu] + cmd
    b = benchmark_runs(subprocess.run(cmd, env=env, capture_output=True, text=True, check=True).stdout)[0]
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return b["real_time"] * factors[b["time_unit"]]


def main():
    program, n = vmr_io_arguments(__doc__, 256)
    import nibabel
    with tempfile.TemporaryDirectory() as folder:
        vmr, nii, small = write_files(folder, n)
        opened, read, fresh, again, nib = [], [], [], [], []
        for _ in range(5):
            opened.append(ours_once(program, vmr, "BM_OpenVmrFirst"))
            read.append(ours_once(program, vmr, "BM_ReadVmrFirst"))
            fresh.append(nibabel_fresh(small, nii))
            again.append(ours_once(program, vmr, "BM_ReadVmr$"))
            nib.append(timeit.timeit(lambda: np.asanyarray(nibabel.load(nii, mmap=False).dataobj), number=1) * 1e3)
        med = lambda t: sorted(t)[len(t) // 2]
        print("load average: %.1f %.1f %.1f on %d processors" % (os.getloadavg() + (os.cpu_count(),)))
        print(f"VMR {n}^3, first in a fresh process: nibabel {med(fresh):6.1f} ms")
        for label, t in (("open (document)", opened), ("read (record)", read)):
            print(f"  {label:<16} ours {med(t):6.1f} ms   ratio {med(t) / med(fresh):5.2f} (goal <= 1)")
        print(f"256^3 read again in one process: ours {med(again):6.1f} ms   nibabel {med(nib):6.1f} ms   "
              f"ratio {med(again) / med(nib):5.2f} (goal <= 1)")


if __name__ == "__main__":
    main()
