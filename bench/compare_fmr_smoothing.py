#!/usr/bin/python3
"""Times the FMR Gaussian smoothing step, file in and file out, and the VTC
Gaussian smoothing step in memory, on one and on four processors beside the
tensor fit's gain on the same processors.

Usage: /usr/bin/python3 bench/compare_fmr_smoothing.py <build folder> [first cpu]

fmr_smoothing_bench (64 x 64 x 30 voxels, 20 and 200 volumes, storage formats
1 to 4, in a temporary folder: TMPDIR chooses its file system; a VTC of
58 x 40 x 46 voxels and 200 volumes in memory) and
diffusion_bench's BM_FitTensorsOLS, each pinned with taskset to processor
first cpu (default 0) and to first cpu .. first cpu + 3; both take as many
worker threads as they may use. The four runs take turns five times; medians
in milliseconds, each step's gain on four processors, the tensor fit's gain
(the yardstick) and the step's gain as a share of it, with the load average
before and after. Beside them, in the same turns, the disk alone: the 200
volumes' bytes (49 MB) written to a new file in the same folder as the step
writes them (2 MB pieces, the disk waited for on a thread of its own along
the way, the rest at the end, as the safe write must); the step on four
processors can not end before its output is on the disk, so its gain is at
most the one-thread time over this. The same bytes as four files written at
once, each on a thread of its own and waited for there, as format 1's slice
files may be: the disk takes them somewhat faster (5 to 17 % in our runs,
about as one file written in four ranges at once), so the one file's bound
holds within that for every format. The plain copy a user would compare
with: dd reading a file of the same bytes (held in memory, as the step's
input is) and writing a new file beside it with conv=fdatasync; each format's
time on four processors as a share of it. And the memory alone: the same bytes
copied from one buffer to another on one and on four processors; the step's
read and write phases move its bytes through memory the same way, so they
gain no more than this copy.
"""

import ctypes
import os
import subprocess
import sys
import tempfile
import threading
import time
from bench_json import benchmark_runs  # noqa: E402

FACTORS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def run(program, cpus, pattern):
    out = subprocess.run(["taskset", "-c", cpus, program, "--benchmark_format=json",
                          "--benchmark_filter=" + pattern, "--benchmark_min_time=0.5"],
                         capture_output=True, text=True, check=True).stdout
    return {b["name"].split("/real_time")[0]: b["real_time"] * FACTORS[b["time_unit"]]
            for b in benchmark_runs(out)}


def disk_alone(megabytes=64 * 64 * 30 * 200 * 2 / 2**20):
    """Milliseconds to write the bytes to a new file as the step does, in 2 MB
    pieces each handed to the disk while a thread of its own waits for the
    disk, and to wait for the rest at the end: the step's disk work alone."""
    libc = ctypes.CDLL(None, use_errno=True)
    chunk = os.urandom(1 << 21)
    left = int(megabytes * 2**20)
    fd, path = tempfile.mkstemp()
    more, stop = threading.Semaphore(0), threading.Event()

    def wait_for_disk():
        while True:
            more.acquire()
            if stop.is_set():
                return
            os.fdatasync(fd)

    waiter = threading.Thread(target=wait_for_disk)
    try:
        start = time.perf_counter()
        waiter.start()
        while left > 0:
            left -= os.write(fd, chunk[:min(left, len(chunk))])
            libc.sync_file_range(fd, ctypes.c_int64(0), ctypes.c_int64(0), 2)  # SYNC_FILE_RANGE_WRITE
            more.release()
        stop.set()
        more.release()
        waiter.join()
        os.fdatasync(fd)
        return (time.perf_counter() - start) * 1e3
    finally:
        os.close(fd)
        os.unlink(path)


def disk_in_files(files=4, megabytes=64 * 64 * 30 * 200 * 2 / 2**20):
    """Milliseconds to write the bytes as `files` new files at once, each on a
    thread of its own in 2 MB pieces handed to the disk one after the other
    and waited for at the end."""
    libc = ctypes.CDLL(None, use_errno=True)
    chunk = os.urandom(1 << 21)
    each = int(megabytes * 2**20) // files
    made = [tempfile.mkstemp() for _ in range(files)]

    def write(fd):
        left = each
        while left > 0:
            left -= os.write(fd, chunk[:min(left, len(chunk))])
            libc.sync_file_range(fd, ctypes.c_int64(0), ctypes.c_int64(0), 2)  # SYNC_FILE_RANGE_WRITE
        os.fdatasync(fd)

    writers = [threading.Thread(target=write, args=(fd,)) for fd, _ in made]
    try:
        start = time.perf_counter()
        for w in writers:
            w.start()
        for w in writers:
            w.join()
        return (time.perf_counter() - start) * 1e3
    finally:
        for fd, path in made:
            os.close(fd)
            os.unlink(path)


def dd_copy(megabytes=64 * 64 * 30 * 200 * 2 / 2**20):
    """Milliseconds for dd to read a file of the bytes (read once before, so
    held in memory as the step's input is) and write them to a new file in
    the same folder, waiting for the disk at the end (conv=fdatasync)."""
    folder = tempfile.mkdtemp()
    source, target = os.path.join(folder, "in"), os.path.join(folder, "out")
    try:
        with open(source, "wb") as f:
            f.write(os.urandom(int(megabytes * 2**20)))
        with open(source, "rb") as f:
            while f.read(1 << 24):
                pass
        start = time.perf_counter()
        subprocess.run(["dd", "if=" + source, "of=" + target, "bs=2M", "conv=fdatasync"],
                       capture_output=True, check=True)
        return (time.perf_counter() - start) * 1e3
    finally:
        for name in (source, target):
            if os.path.exists(name):
                os.unlink(name)
        os.rmdir(folder)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    step = os.path.join(sys.argv[1], "bench", "fmr_smoothing_bench")
    fit = os.path.join(sys.argv[1], "bench", "diffusion_bench")
    first = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    sets = {"1": str(first), "4": "%d-%d" % (first, first + 3)}
    before = os.getloadavg()
    times = {}
    for _ in range(5):
        for threads, cpus in sets.items():
            for name, ms in run(step, cpus, "BM_Smooth|BM_CopyRunBytes").items():
                times.setdefault((name, threads), []).append(ms)
            for name, ms in run(fit, cpus, "BM_FitTensorsOLS").items():
                times.setdefault((name, threads), []).append(ms)
        times.setdefault(("disk", "1"), []).append(disk_alone())
        times.setdefault(("disk", "4"), []).append(disk_in_files())
        times.setdefault(("dd", "1"), []).append(dd_copy())
    med = lambda t: sorted(t)[len(t) // 2]
    print("load average before: %.1f %.1f %.1f, after: %.1f %.1f %.1f on %d processors"
          % (before + os.getloadavg() + (os.cpu_count(),)))
    yard = med(times[("BM_FitTensorsOLS", "1")]) / med(times[("BM_FitTensorsOLS", "4")])
    print("%-34s %9.1f ms  %9.1f ms  x%.2f (the yardstick)" % (
        "tensor fit 96x96x60 x 31", med(times[("BM_FitTensorsOLS", "1")]), med(times[("BM_FitTensorsOLS", "4")]),
        yard))
    for name in sorted({n for n, _ in times if n.startswith("BM_SmoothFmr")},
                       key=lambda n: [int(p) for p in n.split("/")[1:]]):
        one, four = med(times[(name, "1")]), med(times[(name, "4")])
        volumes, fmt = name.split("/")[1:3]
        print("%-34s %9.1f ms  %9.1f ms  x%.2f  %.2f of the yardstick" % (
            "step, %s volumes, format %s" % (volumes, fmt), one, four, one / four, one / four / yard))
    disk = med(times[("disk", "1")])
    print("%-34s %9.1f ms" % ("the step's 49 MB written alone", disk))
    print("%-34s %9.1f ms" % ("  the same as 4 files at once", med(times[("disk", "4")])))
    for fmt in ("1", "2", "3", "4"):
        name = "BM_SmoothFmrGaussFile/200/" + fmt
        if (name, "1") in times:
            one = med(times[(name, "1")])
            print("%-34s %9.1f ms  x%.2f at most, %.2f of the yardstick" % (
                "  bound on format %s, 200 volumes" % fmt, one, one / disk, one / disk / yard))
    dd = med(times[("dd", "1")])
    print("%-34s %9.1f ms" % ("dd read + write + fdatasync", dd))
    for fmt in ("1", "2", "3", "4"):
        name = "BM_SmoothFmrGaussFile/200/" + fmt
        if (name, "4") in times:
            print("%-34s %9.1f ms  %.2f of dd" % (
                "  format %s, 200 volumes, 4 cpus" % fmt, med(times[(name, "4")]), med(times[(name, "4")]) / dd))
    if ("BM_CopyRunBytes", "1") in times:
        one, four = med(times[("BM_CopyRunBytes", "1")]), med(times[("BM_CopyRunBytes", "4")])
        print("%-34s %9.1f ms  %9.1f ms  x%.2f (bounds the read and write phases)" % (
            "the 49 MB copied in memory", one, four, one / four))
    for name in sorted(n for n, _ in times if n.startswith("BM_SmoothVtc") and _ == "1"):
        one, four = med(times[(name, "1")]), med(times[(name, "4")])
        print("%-34s %9.1f ms  %9.1f ms  x%.2f  %.2f of the yardstick" % (
            "VTC in memory, %s volumes" % name.split("/")[1], one, four, one / four, one / four / yard))


if __name__ == "__main__":
    main()
