#!/usr/bin/python3
"""Times opening a 16-bit volume beside numpy.fromfile and nibabel.

Usage: /usr/bin/python3 bench/compare_v16_open.py <build folder> [edge] [old build folder]

Writes a V16 file of edge^3 (default 512) voxels (a bright ball in a noisy
background) and the same voxels as an uncompressed NIfTI file, then, five
times in turn: vmr_io_bench's BM_OpenV16 (the voxels with the minimum,
median and maximum of their central box; the median of three repetitions in
a fresh process), np.fromfile of the voxels, and nibabel's load of the
NIfTI with its array read into memory. Medians of five, in milliseconds, with the load
average; when CXZN_CPU names processors (e.g. 12), ours is pinned to them
with taskset and numpy and nibabel run on the same ones; with
CXZN_BUSY_ELSEWHERE=1 too, every other processor is kept busy meanwhile
(bench/busy_elsewhere.py). Also prints our peak memory beside the volume's
size. Where CXZN_CPU names several processors, ours also runs on the first
of them alone; with an old build folder, its vmr_io_bench takes turns with
ours in the same runs, on the same processors, and its figures are printed
beside today's.
"""

import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np

from busy_elsewhere import busy_elsewhere, named_cpus
from bench_json import benchmark_runs  # noqa: E402


def write_files(folder, n):
    z, y, x = np.ogrid[:n, :n, :n]
    r2 = (x - n / 2) ** 2 + (y - n / 2.2) ** 2 + (z - n / 1.9) ** 2
    v = ((x * 7 + y * 13 + z * 3) % 97).astype(np.uint16)
    v += np.where(r2 < (0.38 * n) ** 2, 20000, 0).astype(np.uint16)
    v16 = os.path.join(folder, "bench.v16")
    with open(v16, "wb") as f:
        np.array([n, n, n], dtype="<i2").tofile(f)
        v.astype("<u2").tofile(f)
    nii = None
    try:
        import nibabel
        nii = os.path.join(folder, "bench.nii")
        nibabel.save(nibabel.Nifti1Image(v.transpose(2, 1, 0), np.eye(4)), nii)
    except ImportError:
        pass
    b = v[int(0.25 * n):int(0.75 * n), int(0.25 * n):int(0.75 * n), int(0.25 * n):int(0.75 * n)].ravel()
    k = b.size // 2 - 1   # the (n / 2)-th smallest counting from 1
    return v16, nii, (int(b.min()), int(np.partition(b, k)[k]), int(b.max()))


def ours_once(program, v16, cpu=None):
    """The median of three repetitions in one process (its first open pays for the
    process's first large pages, as numpy's first call does; numpy's figure is a
    median too), with the peak memory; on the processors `cpu` names, else CXZN_CPU's."""
    env = dict(os.environ, CXZN_V16_FILE=v16)
    cmd = [program, "--benchmark_format=json", "--benchmark_filter=BM_OpenV16", "--benchmark_repetitions=3"]
    cpu = cpu or os.environ.get("CXZN_CPU")
    if cpu:
        cmd = ["taskset", "-c", cpu] + cmd
    out = benchmark_runs(subprocess.run(cmd, env=env, capture_output=True, text=True, check=True).stdout)
    runs = [b for b in out if b.get("run_type") == "iteration"]
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    times = sorted(b["real_time"] * factors[b["time_unit"]] for b in runs)
    return times[len(times) // 2], runs[-1]["peak_mb"], runs[-1]["data_mb"]


def once_ms(fn):
    return timeit.timeit(fn, number=1) * 1e3


def pin_to_named_cpus():
    """This process (numpy, nibabel) on the processors CXZN_CPU names for ours, if it names any."""
    cpu = os.environ.get("CXZN_CPU")
    if cpu:
        os.sched_setaffinity(0, named_cpus(cpu))


def vmr_io_arguments(usage, default_edge):
    """vmr_io_bench of the build folder argv[1] and the edge argv[2], with this process pinned."""
    if len(sys.argv) < 2:
        sys.exit(usage)
    pin_to_named_cpus()
    return os.path.join(sys.argv[1], "bench", "vmr_io_bench"), int(sys.argv[2]) if len(sys.argv) > 2 else default_edge


def main():
    program, n = vmr_io_arguments(__doc__, 512)
    old_program = os.path.join(sys.argv[3], "bench", "vmr_io_bench") if len(sys.argv) > 3 else None
    named = sorted(named_cpus(os.environ["CXZN_CPU"])) if os.environ.get("CXZN_CPU") else []
    # (label, program, processors): ours on the named ones, and on the first alone.
    cases = [("ours", program, None)]
    if old_program:
        cases.append(("last tree", old_program, None))
    if len(named) > 1:
        cases += [(label + " on one", prog, str(named[0])) for label, prog, _ in list(cases)]
    with tempfile.TemporaryDirectory() as folder:
        v16, nii, stats = write_files(folder, n)
        times = {label: [] for label, _, _ in cases}
        fromfile, nib = [], []
        peak = data = 0.0
        with busy_elsewhere():
            for _ in range(5):
                for label, prog, cpu in cases:
                    ms, p, d = ours_once(prog, v16, cpu)
                    times[label].append(ms)
                    if label == "ours":
                        peak, data = p, d
                fromfile.append(once_ms(lambda: np.fromfile(v16, "<u2", offset=6)))
                if nii:
                    import nibabel
                    nib.append(once_ms(lambda: np.asanyarray(nibabel.load(nii, mmap=False).dataobj)))
            load = os.getloadavg()
        med = lambda t: sorted(t)[len(t) // 2]
        print("load average: %.1f %.1f %.1f on %d processors" % (load + (os.cpu_count(),)))
        print("numpy central min / median / max:", stats)
        on = f"{len(named)} processors" if named else "unpinned"
        print(f"open {n}^3 16-bit on {on}: np.fromfile {med(fromfile):8.1f} ms")
        for label, _, _ in cases:
            print(f"  {label:<22} {med(times[label]):8.1f} ms   ratio to np.fromfile "
                  f"{med(times[label]) / med(fromfile):5.2f} (goal <= 1.1)")
        for suffix in ("", " on one"):
            if old_program and "ours" + suffix in times:
                print(f"  ours / last tree{suffix}: {med(times['ours' + suffix]) / med(times['last tree' + suffix]):.2f}")
        if "ours on one" in times:
            print(f"  ours on {len(named)} / ours on one: {med(times['ours']) / med(times['ours on one']):.2f} "
                  f"(goal <= 1.0)")
        if nib:
            print(f"  nibabel {med(nib):8.1f} ms   ours / nibabel {med(times['ours']) / med(nib):5.2f}")
        print(f"peak memory {peak:.0f} MB for {data:.0f} MB of voxels: {peak / data:.2f}x (aim <= 1.1)")


if __name__ == "__main__":
    main()
