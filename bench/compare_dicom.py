#!/usr/bin/python3
"""Times loading a DICOM series: ours beside a plain read, pydicom and dcmtk.

Usage: /usr/bin/python3 bench/compare_dicom.py <build folder> [count]

Ours is pinned with taskset to the processors CXZN_CPU names when it is
set. With CXZN_LAST_BUILD naming the build folder of the last tree, the
creation rows run that tree's project_creation_bench too, taking turns with
this one, and print its figures beside today's. A series load loads every other image on a helper thread while the
one before it is loaded, so it needs two processors: pin two (e.g.
CXZN_CPU=12,13). The plain read it is compared with stays on one thread. Each row ends with its ratio to a plain read of the same bytes
(for the mosaic FMR, a plain read plus a plain write of its slice bytes, as
the creation writes them) and the load average; a summary of the rows
follows at the end.

Then times an FMR created from a series of 20 Siemens mosaics (34 MB) and a
VMR from 176 single-slice files, each beside a plain read of the same files
and pydicom reading them with pixel_array (medians of several runs; the
creation into an empty folder, without making or dropping the document),
with the CPU time of all threads; the FMR also beside a plain write of its
slice bytes into a new file.

Also times an FMR created from the same files (project_creation_bench: 30
slices x count / 30 volumes) beside a plain read and write of the same bytes,
and pydicom reading the folder into one array.

The "loaded whole" rows load each series as a creation does: through its
loader, told the run's files first and the next file before each load
(BM_LoadDicomSeries; BM_LoadDicomSeriesNextOnly told only the next); the
"single-file loads" rows load the same files one by one, each header read
(BM_LoadDicomWithHeader). Both take turns with the plain read (interleaved
repetitions, medians).

Writes `count` (3000) 64 x 64 files with pydicom into a temporary folder,
runs <build>/bench/dicom_load_bench on them (every file read once for its
header and pixels, a plain read of the same files and the loader's own file
reads alone), then times pydicom's
dcmread with pixel_array and dcmtk's dcmdump over the same files, and prints
the times side by side in milliseconds.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np
import pydicom
from pydicom.data import get_testdata_file

from busy_elsewhere import busy_elsewhere
from bench_json import benchmark_runs  # noqa: E402


def write_series(folder, count):
    """Volumes of 30 slices of 64 x 64 in name order, each slice 0.8 mm further along the normal."""
    template = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
    x, y, z = (float(v) for v in template.ImagePositionPatient)
    rng = np.random.default_rng(3)
    for i in range(count):
        template.InstanceNumber = i + 1
        template.ImagePositionPatient = [x, y, z + 0.8 * (i % 30)]
        template.SliceLocation = 0.8 * (i % 30)
        template.PixelData = rng.integers(0, 4000, size=(64, 64), dtype="<i2").tobytes()
        template.save_as(os.path.join(folder, "img-%05d.dcm" % (i + 1)))


def write_mosaic_series(folder, count):
    """Siemens mosaics from nibabel's siemens_dwi_0.dcm.gz: 896 x 896, 48 tiles of 128 x 128."""
    import gzip
    import io
    import nibabel.nicom
    src = os.path.join(os.path.dirname(nibabel.nicom.__file__), "tests", "data", "siemens_dwi_0.dcm.gz")
    template = pydicom.dcmread(io.BytesIO(gzip.open(src).read()))
    rng = np.random.default_rng(5)
    for i in range(count):
        template.InstanceNumber = i + 1
        template.PixelData = rng.integers(0, 4000, size=(896, 896), dtype="<u2").tobytes()
        template.save_as(os.path.join(folder, "mosaic-%03d.dcm" % (i + 1)))


def write_anatomical_series(folder, count):
    """Single-slice files of 256 x 256 from pydicom's MR_small.dcm."""
    template = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
    rng = np.random.default_rng(7)
    template.Rows = template.Columns = 256
    for i in range(count):
        template.InstanceNumber = i + 1
        template.ImagePositionPatient = [0.0, 0.0, float(i)]
        template.PixelData = rng.integers(0, 4000, size=(256, 256), dtype="<i2").tobytes()
        template.save_as(os.path.join(folder, "anat-%03d.dcm" % (i + 1)))


def ours(build, folder, program="dicom_load_bench", variable="CXZN_DICOM_BENCH_DIR", extra=None, only=None,
         repetitions=1, cpu=None, interleave=False):
    """Real time in ms of each benchmark: the median of `repetitions` runs.

    When `cpu` is a dict it receives the CPU time in ms of each benchmark (of
    every thread of the process where the benchmark measures it so)."""
    env = dict(os.environ, **{variable: folder})
    env.update(extra or {})
    args = [os.path.join(build, "bench", program), "--benchmark_format=json"]
    if os.environ.get("CXZN_CPU"):
        args = ["taskset", "-c", os.environ["CXZN_CPU"]] + args
    if only:
        args.append("--benchmark_filter=" + only)
    if repetitions > 1:
        args += ["--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=true"]
    if interleave:
        args.append("--benchmark_enable_random_interleaving=true")
    out = subprocess.run(args, capture_output=True, text=True, check=True, env=env)
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    picked = [b for b in benchmark_runs(out.stdout)
              if repetitions == 1 or b.get("aggregate_name") == "median"]
    # The benchmark's own name, without its arguments or the aggregate's suffix.
    name = lambda b: b.get("run_name", b["name"]).split("/")[0]
    if cpu is not None:
        cpu.update({name(b): b["cpu_time"] * factors[b["time_unit"]] for b in picked})
    return {name(b): b["real_time"] * factors[b["time_unit"]] for b in picked}


def today_and_last(run, turns=3):
    """run(build) -> {benchmark: ms} for this tree and, when CXZN_LAST_BUILD names
    the build folder of the last tree, for that one too, taking turns; the
    medians of each (None for the last tree without CXZN_LAST_BUILD)."""
    last = os.environ.get("CXZN_LAST_BUILD")
    if not last:
        return run(sys.argv[1]), None
    todays, lasts = [], []
    for _ in range(turns):
        todays.append(run(sys.argv[1]))
        lasts.append(run(last))
    median = lambda runs: {k: float(np.median([r[k] for r in runs])) for k in runs[0]}
    return median(todays), median(lasts)


def print_beside_last(label, today, last, name, plain):
    """The creation `name` of today's tree and the last tree's, each beside its plain read `plain`."""
    if last is None:
        return
    print(f"  {label}: this tree {today[name]:.1f} ms ({today[name] / today[plain]:.2f} of its plain read), "
          f"last tree {last[name]:.1f} ms ({last[name] / last[plain]:.2f}); this / last: {today[name] / last[name]:.2f}")


def median_ms(fn, repeat=5):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        fn()
        times.append((time.perf_counter() - start) * 1e3)
    return sorted(times)[len(times) // 2]


def best_ms(fn, repeat=3):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        fn()
        best = min(best, (time.perf_counter() - start) * 1e3)
    return best


def load_average():
    return os.getloadavg()[0]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    summary = []   # (row, ours ms, plain ms, load average)
    folder = tempfile.mkdtemp()
    try:
        write_series(folder, count)
        files = sorted(os.path.join(folder, f) for f in os.listdir(folder))
        times = ours(sys.argv[1], folder, repetitions=5, interleave=True,
                     only="BM_PlainRead$|BM_ReadWholeFiles|BM_LoadDicomWithHeader|BM_LoadDicomSeries|BM_ImageStatistics")
        times["pydicom dcmread + pixel_array"] = best_ms(
            lambda: [pydicom.dcmread(f).pixel_array for f in files])
        if shutil.which("dcmdump"):
            times["dcmtk dcmdump (one process)"] = best_ms(
                lambda: subprocess.run(["dcmdump", "-q"] + files, stdout=subprocess.DEVNULL, check=True))
        for name, ms in times.items():
            print(f"{name:<36} {ms:>10.1f} ms")
        ratio = times["BM_LoadDicomWithHeader"] / times["BM_PlainRead"]
        print(f"loader / plain read: {ratio:.2f} (goal: at most 1.3; load average {load_average():.1f})")
        summary.append((f"{count} files of 64 x 64, loaded as a series", times["BM_LoadDicomSeries"],
                        times["BM_PlainRead"], load_average()))
        summary.append((f"{count} files of 64 x 64, single-file loads", times["BM_LoadDicomWithHeader"],
                        times["BM_PlainRead"], load_average()))
        if "BM_ReadWholeFiles" in times:
            read = times["BM_ReadWholeFiles"]
            print(f"of the load: its file reads {read:.1f} ms, "
                  f"parse, statistics and copy {times['BM_LoadDicomWithHeader'] - read:.1f} ms")
        # Project creation from the same files: 30 slices x (count / 30) volumes.
        creation, creation_last = today_and_last(lambda build: ours(
            build, folder, "project_creation_bench",
            only="BM_PlainReadAndWrite|BM_CreateFmrFromDicomSeries|BM_DiscoverSourceFiles", repetitions=5))
        print_beside_last(f"FMR from {count} files", creation, creation_last, "BM_CreateFmrFromDicomSeries",
                          "BM_PlainReadAndWrite")
        creation["pydicom folder into one array"] = best_ms(
            lambda: np.stack([pydicom.dcmread(f).pixel_array for f in files]))
        for name, ms in creation.items():
            print(f"{name:<36} {ms:>10.1f} ms")
        ratio = creation["BM_CreateFmrFromDicomSeries"] / creation["BM_PlainReadAndWrite"]
        print(f"creation / plain read and write: {ratio:.2f} (load average {load_average():.1f})")
        # Project creation from a mosaic series (20 volumes) and from an anatomical series (176 slices),
        # beside a plain read of the same files and pydicom reading them with pixel_array. The mosaic
        # FMR also beside a plain write of its slice bytes into a new file: the least its writing costs.
        for kind, variable, count, writer, ours_name, plain_name, write_name in (
                ("mosaic FMR", "CXZN_MOSAIC_BENCH_DIR", 20, write_mosaic_series,
                 "BM_CreateFmrFromMosaicSeries", "BM_PlainReadMosaicSeries", "BM_PlainWriteMosaicSlices"),
                ("anatomical VMR", "CXZN_ANAT_BENCH_DIR", 176, write_anatomical_series,
                 "BM_CreateVmrFromSliceSeries", "BM_PlainReadSliceSeries", None)):
            series = tempfile.mkdtemp()
            try:
                writer(series, count)
                names = sorted(os.path.join(series, f) for f in os.listdir(series))
                size = sum(os.path.getsize(f) for f in names) / 1e6
                cpu = {}
                t, t_last = today_and_last(lambda build: ours(
                    build, series, "project_creation_bench", variable,
                    only="|".join(n for n in (ours_name, plain_name, write_name) if n), repetitions=15,
                    cpu=cpu if build == sys.argv[1] else None))
                print_beside_last(kind, t, t_last, ours_name, plain_name)
                py = median_ms(lambda: [pydicom.dcmread(f).pixel_array for f in names])
                load = os.getloadavg()[0]
                print(f"{kind}: {count} files, {size:.1f} MB (medians; load average {load:.1f} on {os.cpu_count()} cores)")
                print(f"  {'':<34} {'real':>10}    {'CPU (all threads)':>17}")
                rows = [("creation", ours_name), ("plain read", plain_name)]
                if write_name:
                    rows.append(("plain write of the slice bytes", write_name))
                for label, name in rows:
                    print(f"  {label:<34} {t[name]:>10.1f} ms {cpu[name]:>10.1f} ms")
                print(f"  {'pydicom dcmread + pixel_array':<34} {py:>10.1f} ms")
                print(f"  pydicom / creation: {py / t[ours_name]:.2f}")
                if write_name:
                    # The creation writes the slice bytes: its baseline reads and writes them.
                    both = t[plain_name] + t[write_name]
                    print(f"  creation / plain read: {t[ours_name] / t[plain_name]:.2f}; plain write / plain read: "
                          f"{t[write_name] / t[plain_name]:.2f}")
                    print(f"  creation / (plain read + plain write): {t[ours_name] / both:.2f} (goal: at most 1.3)")
                    summary.append((f"{kind} from {count} mosaics, read and written", t[ours_name], both, load))
                else:
                    # No goal: besides the read, the creation reads each file's head for the slice
                    # order and fills its two new volumes (34.5 MB of fresh memory here).
                    print(f"  creation / plain read: {t[ours_name] / t[plain_name]:.2f}")
                    summary.append((f"{kind} from {count} slices", t[ours_name], t[plain_name], load))
                # The loader alone over the same files (the whole image of each), as a series and
                # one file at a time, beside the same read.
                side = 896 if write_name else 256
                alone = ours(sys.argv[1], series,
                             only="BM_PlainRead$|BM_LoadDicomWithHeader|BM_LoadDicomSeries|"
                                  f"BM_LeastLoadOnTwoThreads/{side}|BM_InPlaceLoadsOnTwoThreads",
                             repetitions=9, interleave=True)
                print(f"  series told only the next file {alone['BM_LoadDicomSeriesNextOnly']:.1f} ms "
                      f"({alone['BM_LoadDicomSeriesNextOnly'] / alone['BM_PlainRead']:.2f})")
                print(f"  loader alone: series {alone['BM_LoadDicomSeries']:.1f} ms, single files "
                      f"{alone['BM_LoadDicomWithHeader']:.1f} ms, plain read {alone['BM_PlainRead']:.1f} ms: "
                      f"{alone['BM_LoadDicomSeries'] / alone['BM_PlainRead']:.2f} (goal: at most 1.15), "
                      f"{alone['BM_LoadDicomWithHeader'] / alone['BM_PlainRead']:.2f}")
                # What a two-thread load cannot go below (each thread reads its files and makes the
                # statistics pass), and the loader's own loads on two threads without the hand-over.
                print(f"  least two-thread load {alone['BM_LeastLoadOnTwoThreads']:.1f} ms "
                      f"({alone['BM_LeastLoadOnTwoThreads'] / alone['BM_PlainRead']:.2f}), the loader's loads on "
                      f"two threads without hand-over {alone['BM_InPlaceLoadsOnTwoThreads']:.1f} ms "
                      f"({alone['BM_InPlaceLoadsOnTwoThreads'] / alone['BM_PlainRead']:.2f})")
                what = "mosaics" if write_name else "slices"
                summary.append((f"{count} {what}, loaded whole", alone["BM_LoadDicomSeries"], alone["BM_PlainRead"],
                                load_average()))
                summary.append((f"{count} {what}, single-file loads", alone["BM_LoadDicomWithHeader"],
                                alone["BM_PlainRead"], load_average()))
            finally:
                shutil.rmtree(series)
        print()
        print(f"{'row':<48} {'ours':>9} {'plain':>9} {'ratio':>6} {'load':>5}")
        for row, mine, plain, load in summary:
            print(f"{row:<48} {mine:>6.1f} ms {plain:>6.1f} ms {mine / plain:>6.2f} {load:>5.1f}")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    # CXZN_BUSY_ELSEWHERE=1: every processor but CXZN_CPU's busy meanwhile
    with busy_elsewhere():
        main()
