#!/usr/bin/python3
"""Times our numerical benchmarks beside numpy/scipy doing the same work.

Usage: /usr/bin/python3 bench/compare_numpy.py <build folder>

Runs <build>/bench/numerics_bench (and linalg_bench's BM_Svd300x30,
spatial_bench's resamplings, vtc_creation_bench, registration_bench, plugin_data_bench, surface_movies_bench and pattern_analysis_bench when they were built) with JSON output, times the matching numpy/scipy calls with timeit, and
prints both side by side in milliseconds. The in-place transforms of ours
include copying their input back each iteration; numpy's allocate an output.
A second table sets the 1-D FFTs beside numpy.fft and scipy.fft (medians of
five runs, 2^10 .. 2^20 and the temporal filters' lengths), a third the 3-D
ones (64^3 .. 256^3, one thread and all). Prints which BLAS numpy uses
(Debian's numpy runs on the reference BLAS unless libopenblas0-pthread or
another optimised one is installed) and the load average.
"""

import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np

from blas_info import blas_description
import scipy.ndimage
import scipy.stats
from bench_json import benchmark_runs  # noqa: E402


def run_benchmarks(program, bench_filter=None):
    if not os.path.exists(program):
        return {}
    cmd = [program, "--benchmark_format=json"]
    if bench_filter:
        cmd.append("--benchmark_filter=" + bench_filter)
    result = subprocess.run(cmd, capture_output=True, text=True, check=True)
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    # Names lose a "/real_time" suffix of benchmarks timed by the wall clock.
    return {b["name"].split("/")[0]: b["real_time"] * factors[b["time_unit"]]
            for b in benchmark_runs(result.stdout)}


def best_ms(stmt, number):
    return min(timeit.repeat(stmt, number=number, repeat=5)) / number * 1e3


def numpy_timings():
    rng = np.random.default_rng(1)
    z = (rng.normal(size=65536) + 1j * rng.normal(size=65536)).astype(np.complex64)
    x = rng.normal(size=65536).astype(np.float32)
    v = rng.normal(size=(64, 64, 64)).astype(np.float32)
    vc = v.astype(np.complex64)
    a = rng.normal(size=(300, 30))
    t = rng.normal(size=1000000) * 3
    return {
        "BM_Four1_65536": ("np.fft.fft 2^16 complex", best_ms(lambda: np.fft.fft(z), 50)),
        "BM_Realft_65536": ("np.fft.rfft 2^16", best_ms(lambda: np.fft.rfft(x), 50)),
        "BM_Rlft3_64cubed": ("np.fft.rfftn 64^3", best_ms(lambda: np.fft.rfftn(v), 10)),
        "BM_Fourn_64cubed": ("np.fft.fftn 64^3 complex", best_ms(lambda: np.fft.fftn(vc), 5)),
        "BM_TToP_1e6": ("2 * scipy.stats.t.sf, 10^6 values", best_ms(lambda: 2 * scipy.stats.t.sf(np.abs(t), 40), 2)),
        "BM_Svd300x30": ("np.linalg.svd 300x30", best_ms(lambda: np.linalg.svd(a, full_matrices=False), 200)),
    }


def resampling_timings():
    """scipy.ndimage.affine_transform of a 256^3 byte volume through an oblique matrix."""
    rng = np.random.default_rng(1)
    vol = rng.integers(0, 226, size=(256, 256, 256)).astype(np.uint8)
    c, s = np.cos(np.radians(12.0)), np.sin(np.radians(12.0))
    a = np.array([[c, -s, 0.0], [s, c, 0.0], [0.0, 0.0, 1.0]]) @ np.diag([1.05, 0.95, 1.1])
    offset = 127.5 - a @ np.full(3, 127.5) + np.array([2.5, -1.5, 3.0])

    def run(order):
        return best_ms(lambda: scipy.ndimage.affine_transform(vol, a, offset=offset, order=order, mode="constant"), 1)

    t0, t1, t3 = run(0), run(1), run(3)
    return {
        "BM_ResampleNearest_256": ("affine_transform order 0, 256^3 (one thread)", t0),
        "BM_ResampleTrilinear_256": ("affine_transform order 1, 256^3 (one thread)", t1),
        "BM_ResampleNearestThreads_256": ("affine_transform order 0, 256^3 (worker threads; aim ratio <= 0.125)", t0),
        "BM_ResampleTrilinearThreads_256": ("affine_transform order 1, 256^3 (worker threads; aim ratio <= 0.125)", t1),
        "BM_ResampleSinc3Threads_256": ("affine_transform order 3, 256^3 (sinc R 3; aim ratio <= 0.25)", t3),
    }


def overlay_timings():
    """scipy.ndimage.label of the cluster mask of slice_overlays_bench's t map, and
    map_coordinates(order=0) over the 256 x 256 rays of its rendering at depth 256."""
    x, y, z = np.meshgrid(np.arange(256), np.arange(256), np.arange(256), indexing="ij")
    v = 5.0 * np.sin(x / 7.0) * np.sin(y / 9.0) * np.sin(z / 11.0) + ((x * 31 + y * 17 + z * 7) % 11) / 11.0
    mask = np.abs(v) >= 3.0
    mask[0, :, :] = mask[:, 0, :] = mask[:, :, 0] = False
    structure = scipy.ndimage.generate_binary_structure(3, 1)
    t_label = best_ms(lambda: scipy.ndimage.label(mask, structure), 1)
    vol = np.clip(100 + 20 * (90 - np.sqrt((x - 128.0) ** 2 + (y - 128.0) ** 2 + (z - 128.0) ** 2)), 5, 200)
    vol = vol.astype(np.uint8)
    i, j, k = np.meshgrid(np.arange(256) - 128.0, np.arange(256) - 128.0, np.arange(256.0), indexing="ij")
    coords = np.stack([8.0 + k, 128.0 + i, 128.0 - j]).reshape(3, -1)
    t_rays = best_ms(lambda: scipy.ndimage.map_coordinates(vol, coords, order=0), 1)
    return {
        "BM_ThreePlaneRedrawClusterFilter_256": ("ndimage.label of the same 256^3 mask (aim ratio < 1)", t_label),
        "BM_RenderVolume_256": ("map_coordinates order 0 on the same 256^2 rays x 256 (aim ratio <= 1)", t_rays),
    }


def vtc_timings():
    """map_coordinates(order=1) of 64 x 64 x 30 volumes at the positions of a VTC's box in a 1 mm 256^3 grid
    (3.5 x 3.5 x 4 mm voxels, the bench's alignment), two volumes timed and scaled to the run's 200."""
    rng = np.random.default_rng(2)
    vols = rng.integers(200, 1000, size=(2, 30, 64, 64)).astype(np.int16)

    def rot(axis, deg):
        a = np.radians(deg)
        c, s = np.cos(a), np.sin(a)
        m = np.eye(3)
        i, j = {"x": (1, 2), "y": (2, 0), "z": (0, 1)}[axis]
        m[i, i] = m[j, j] = c
        m[i, j], m[j, i] = -s, s
        return m

    ia = rot("x", 3.0) @ rot("y", -2.0) @ rot("z", 4.0)
    m = np.diag([1 / 3.5, 1 / 3.5, 1 / 4.0]) @ ia.T
    g = np.arange(256) - 127.5
    k, j, i = np.meshgrid(g, g, g, indexing="ij")
    q = (m @ np.stack([i.ravel(), j.ravel(), k.ravel()])) + np.array([[31.5], [31.5], [14.5]])
    inside = np.all((q >= 0) & (q < np.array([[63], [63], [29]])), axis=0).reshape(256, 256, 256)
    idx = np.argwhere(inside)
    lo, hi = idx.min(axis=0), idx.max(axis=0) + 1
    box = np.zeros((256, 256, 256), bool)
    box[lo[0]:hi[0], lo[1]:hi[1], lo[2]:hi[2]] = True
    pts = q[:, box.ravel()]
    coords = [pts[2], pts[1], pts[0]]
    t = best_ms(lambda: [scipy.ndimage.map_coordinates(v, coords, order=1, mode="constant") for v in vols], 1)
    t *= 100
    return {
        "BM_CreateVtc200Volumes_1mmTo3mm": ("map_coordinates order 1, 200 volumes of the box (one thread)", t),
        "BM_CreateVtc200VolumesThreads_1mmTo3mm": ("the same (worker threads; aim ratio <= 0.125)", t),
    }


def registration_timings():
    """scipy.ndimage.spline_filter (cubic, mirror) of a 256^3 double volume and
    gaussian_filter (sigma 2) of a 256^3 byte volume, as registration_bench does."""
    rng = np.random.default_rng(3)
    vol = rng.integers(0, 226, size=(256, 256, 256)).astype(np.uint8)
    d = vol.astype(np.float64)
    t_spline = best_ms(lambda: scipy.ndimage.spline_filter(d, order=3, mode="mirror"), 1)
    t_gauss = best_ms(lambda: scipy.ndimage.gaussian_filter(vol, sigma=2), 1)
    # Cubic resampling through the oblique matrix of registration_bench: prefilter, then order 3.
    c5, s5 = np.cos(np.radians(5)), np.sin(np.radians(5))
    c3, s3 = np.cos(np.radians(3)), np.sin(np.radians(3))
    a = np.array([[1, 0, 0], [0, c3, -s3], [0, s3, c3]]) @ np.array([[c5, -s5, 0], [s5, c5, 0], [0, 0, 1]])
    o = np.full(3, 127.5)
    rev = np.eye(3)[::-1]
    matrix, offset = rev @ a @ rev, rev @ (o - a @ o - np.array([3.0, -2.0, 1.0]))
    t_resample = best_ms(lambda: scipy.ndimage.affine_transform(
        scipy.ndimage.spline_filter(d, order=3, mode="mirror"), matrix, offset, order=3, mode="mirror",
        prefilter=False), 1)
    return {
        "BM_DirectBsplineCubic": ("spline_filter order 3 mirror, 256^3 doubles (one thread)", t_spline),
        "BM_DirectBsplineCubicThreads": ("the same (all cores; aim ratio <= 1)", t_spline),
        "BM_AnisoGauss3d": ("gaussian_filter sigma 2, 256^3 bytes (one thread)", t_gauss),
        "BM_AnisoGauss3dThreads": ("the same (all cores; aim ratio <= 1)", t_gauss),
        "BM_CubicResampleOblique": ("spline_filter + affine_transform order 3, 256^3 (one thread)", t_resample),
        "BM_CubicResampleObliqueThreads": ("the same (all cores; aim ratio <= 1)", t_resample),
    }


def glm_timings():
    """numpy.fromfile/tofile of a GLM's 44 maps over 58 x 40 x 46, and
    scipy.signal.fftconvolve of a 400-volume boxcar at 1 ms with a 32 s kernel."""
    import scipy.signal
    folder = tempfile.mkdtemp()
    path = os.path.join(folder, "maps.raw")
    maps = (np.arange(44 * 58 * 40 * 46) % 1000).astype(np.float32) * 0.01
    maps.tofile(path)
    box = np.zeros(2000 * 400, np.float32)
    for start in range(10000, 2000 * 400 - 12000, 40000):
        box[start:start + 12000] = 1
    t = np.arange(32001) * 0.001
    k = scipy.stats.gamma.pdf(t, 6) - scipy.stats.gamma.pdf(t, 16) / 6
    k = (k / abs(k.sum())).astype(np.float32)
    return {
        "BM_ReadGlm_44Maps": ("np.fromfile of the maps (aim ratio <= 1.5)",
                              best_ms(lambda: np.fromfile(path, np.float32), 10)),
        "BM_WriteGlm_44Maps": ("ndarray.tofile of the maps (aim ratio <= 1.5)",
                               best_ms(lambda: maps.tofile(path), 10)),
        "BM_MsConvolution_400Volumes": ("scipy.signal.fftconvolve of the 1-ms boxcar (aim ratio <= 1)",
                                        best_ms(lambda: scipy.signal.fftconvolve(box, k), 5)),
    }


def glm_fit_timings(folder):
    """numpy reading glm_bench's VTC (58 x 40 x 46 x 300) and numpy.linalg.lstsq
    of its 11-column design against all voxels as one matrix."""
    path = os.path.join(folder, "glm_bench.vtc")
    if not os.path.exists(path):
        return {}
    header = int(open(os.path.join(folder, "glm_bench_header.txt")).read())
    X = np.fromfile(os.path.join(folder, "glm_bench_design.raw"), np.float32).reshape(300, -1).astype(np.float64)

    def fit():
        y = np.fromfile(path, "<i2", offset=header).reshape(-1, 300).T.astype(np.float64)
        return np.linalg.lstsq(X, y, rcond=None)[0]
    fit()
    numpy_ms = best_ms(fit, 3)
    return {
        "BM_GlmFit_VTC300": ("np.fromfile + np.linalg.lstsq of all voxels (aim ratio <= 0.33)", numpy_ms),
        "BM_GlmFitAR1_VTC300": ("the same numpy fit (AR(1) aim: <= 2x our plain fit)", numpy_ms),
    }


def multi_study_timings(folder):
    """numpy reading multi_study_glm_bench's four VTCs (58 x 40 x 46 x 300, boxes
    one voxel apart), cutting the common box and solving numpy.linalg.lstsq of
    the stacked design against all voxels as one matrix."""
    listing = os.path.join(folder, "multi_study_files.txt")
    if not os.path.exists(listing):
        return {}
    studies = [line.split() for line in open(listing).read().splitlines() if line]
    X = np.fromfile(os.path.join(folder, "multi_study_design.raw"), np.float32).reshape(300 * len(studies), -1)
    X = X.astype(np.float64)

    def fit():
        parts = []
        for path, header, offset in studies:
            y = np.fromfile(path, "<i2", offset=int(header)).reshape(46, 40, 58, 300)
            parts.append(y[:, :, int(offset):int(offset) + 57].reshape(-1, 300).T.astype(np.float64))
        return np.linalg.lstsq(X, np.vstack(parts), rcond=None)[0]
    fit()
    numpy_ms = best_ms(fit, 3)
    return {
        "BM_MultiStudyGlm_4VTC300": ("4 x np.fromfile + np.linalg.lstsq of the stacked data (aim ratio <= 0.33)",
                                     numpy_ms),
    }


def slice_cluster_timings(folder):
    """numpy memmap of slice_region_sums_bench's VTC: fancy-index its 2,000 cluster voxels and sum 300 points."""
    with open(os.path.join(folder, "slice_cluster.txt")) as f:
        header = int(f.readline())
        idx = np.array([int(v) for v in f.readline().split()])
    path = os.path.join(folder, "slice_cluster.vtc")

    def run():
        mm = np.memmap(path, dtype="<i2", mode="r", offset=header).reshape(-1, 300)
        return mm[idx].sum(axis=0, dtype=np.int64)

    return {"BM_SliceClusterSumFromVtcFile": ("memmap fancy indexing, 2,000 voxels x 300 (aim ratio <= 1)",
                                              best_ms(run, 50))}


def median_benchmarks(program, bench_filter, repetitions=5):
    """Medians (ms) of repeated runs, keyed by the full benchmark name."""
    if not os.path.exists(program):
        return {}
    cmd = [program, "--benchmark_format=json", "--benchmark_filter=" + bench_filter,
           "--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=true"]
    result = subprocess.run(cmd, capture_output=True, text=True, check=True)
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return {b["run_name"]: b["real_time"] * factors[b["time_unit"]]
            for b in benchmark_runs(result.stdout) if b.get("aggregate_name") == "median"}


def median_ms(stmt, number):
    times = sorted(timeit.repeat(stmt, number=number, repeat=5))
    return times[len(times) // 2] / number * 1e3


def padded_length(n):
    """The temporal FFT filter's padded length of n time points."""
    p = np.log(max(n, 1)) / np.log(2.0)
    f = np.floor(p)
    return 1 << int(f + 2) if p - f > 0.7 else 1 << int(f + 1)


def fft_table(bench_dir):
    """four1 and realft beside numpy.fft (double precision inside) and scipy.fft (single precision)
    for 2^10 .. 2^20, and the filters' forward and back transform of one time course, all medians of 5."""
    ours = median_benchmarks(os.path.join(bench_dir, "numerics_bench"), "BM_Four1/|BM_Realft/|BM_RealftFilterPair/")
    if not ours:
        return
    import scipy.fft
    rng = np.random.default_rng(4)
    print(f"\n{'transform':<31} {'ours ms':>9} {'numpy ms':>9} {'scipy ms':>9}  {'/numpy':>6} {'/scipy':>6}")

    def row(label, mine, theirs, scipys):
        print(f"{label:<31} {mine:>9.4f} {theirs:>9.4f} {scipys:>9.4f}  {mine / theirs:>6.2f} {mine / scipys:>6.2f}")

    for k in range(10, 21):
        n = 1 << k
        number = max(1, 2000 >> (k - 10))
        z = (rng.normal(size=n) + 1j * rng.normal(size=n)).astype(np.complex64)
        x = rng.normal(size=n).astype(np.float32)
        name = "BM_Four1/%d" % n
        if name in ours:
            row("four1 / fft 2^%d complex" % k, ours[name], median_ms(lambda: np.fft.fft(z), number),
                median_ms(lambda: scipy.fft.fft(z), number))
        name = "BM_Realft/%d" % n
        if name in ours:
            row("realft / rfft 2^%d" % k, ours[name], median_ms(lambda: np.fft.rfft(x), number),
                median_ms(lambda: scipy.fft.rfft(x), number))
    for volumes in (200, 300, 365, 1000):
        name = "BM_RealftFilterPair/%d" % volumes
        if name not in ours:
            continue
        for n, what in ((padded_length(volumes), "padded"), (volumes, "unpadded")):
            x = rng.normal(size=n).astype(np.float32)
            row("filter %d vols, %s %d" % (volumes, what, n), ours[name],
                median_ms(lambda: np.fft.irfft(np.fft.rfft(x), n), 2000),
                median_ms(lambda: scipy.fft.irfft(scipy.fft.rfft(x), n), 2000))


def fft3_table(bench_dir):
    """fourn and rlft3 of 64^3 .. 256^3 on one thread and on all beside numpy.fft.fftn / rfftn
    (one thread, double precision inside) and scipy.fft (single precision, one worker and all), medians of 5."""
    ours = median_benchmarks(os.path.join(bench_dir, "numerics_bench"), "BM_FournCube/|BM_Rlft3Cube/")
    if not ours:
        return
    import scipy.fft
    rng = np.random.default_rng(6)
    cores = os.cpu_count() or 1
    print(f"\n{'3-D transform':<34} {'ours ms':>9} {'numpy ms':>9} {'scipy ms':>9}  {'/numpy':>6} {'/scipy':>6}")
    for n in (64, 128, 256):
        number = {64: 5, 128: 1, 256: 1}[n]
        v = rng.normal(size=(n, n, n)).astype(np.float32)
        z = (v + 1j * rng.normal(size=(n, n, n))).astype(np.complex64)
        for what, ours_name, np_call, sp_call in (
                ("fourn / fftn", "BM_FournCube", lambda: np.fft.fftn(z), lambda w: scipy.fft.fftn(z, workers=w)),
                ("rlft3 / rfftn", "BM_Rlft3Cube", lambda: np.fft.rfftn(v), lambda w: scipy.fft.rfftn(v, workers=w))):
            theirs = median_ms(np_call, number)
            for threads, label in ((1, "1 thread"), (0, "%d threads" % cores)):
                name = "%s/%d/%d/real_time" % (ours_name, n, threads)
                if name not in ours:
                    continue
                scipys = median_ms(lambda: sp_call(threads or cores), number)
                mine = ours[name]
                print(f"{what + ' %d^3, ' % n + label:<34} {mine:>9.2f} {theirs:>9.2f} {scipys:>9.2f}  "
                      f"{mine / theirs:>6.2f} {mine / scipys:>6.2f}")


def map_timings():
    """FDR thresholds of 10^6 t values (p, sort, Benjamini-Hochberg at 8 q and 2 c), np.fromfile of three
    256^3 float maps, all clusters of a 256^3 t map and its Gaussian smoothing."""
    rng = np.random.default_rng(5)
    t = rng.normal(0, 3, 1000000).astype(np.float32)
    levels = (0.1, 0.05, 0.04, 0.03, 0.02, 0.01, 0.005, 0.001)

    def fdr():
        p = np.sort(2 * scipy.stats.t.sf(np.abs(t), 40))
        V = len(p)
        ranks = np.arange(1, V + 1) / V
        for c in (1.0, np.log(V) + 0.5772):
            for q in levels:
                ok = np.nonzero(ranks * (q / c) > p)[0]
                scipy.stats.t.isf(p[ok[-1]] / 2 if len(ok) else p[0] / 2, 40)

    folder = tempfile.mkdtemp()
    path = os.path.join(folder, "three.raw")
    np.zeros(3 * 256 ** 3, np.float32).tofile(path)
    load = best_ms(lambda: np.fromfile(path, dtype="<f4"), 3)
    os.remove(path)
    x, y, z = np.meshgrid(np.arange(256), np.arange(256), np.arange(256), indexing="ij")
    tmap = (5.0 * np.sin(x / 7.0) * np.sin(y / 9.0) * np.sin(z / 11.0) + ((x * 31 + y * 17 + z * 7) % 11) / 11.0)
    tmap[0, :, :] = tmap[:, 0, :] = tmap[:, :, 0] = 0.0
    tmap = tmap.astype(np.float32)
    structure = scipy.ndimage.generate_binary_structure(3, 1)

    def clusters():
        lab, n = scipy.ndimage.label(np.abs(tmap) >= 3.0, structure)
        size = np.bincount(lab.ravel())
        keep = size >= 50
        keep[0] = False
        return np.where(keep[lab], lab, 0)

    sigma = 4.0 / np.sqrt(8.0 * np.log(2.0))
    smooth = best_ms(lambda: scipy.ndimage.gaussian_filter(tmap, sigma, truncate=4.0 / sigma), 1)
    return {
        "BM_AllClusters3D_256": ("ndimage.label + bincount filter (>= 50), 256^3 t map (aim ratio <= 1)",
                                 best_ms(clusters, 1)),
        "BM_SmoothMapFwhm4_256": ("ndimage.gaussian_filter FWHM 4, radius 4, 256^3 (aim ratio <= 1)", smooth),
        "BM_FdrTableCMP_1e6": ("t.sf + sort + BH at 16 levels, 10^6 values (aim ratio <= 1)", best_ms(fdr, 2)),
        "BM_LoadVmp3Maps_256": ("np.fromfile of three 256^3 float maps (aim ratio <= 1.5)", load),
    }


def surface_interaction_timings():
    """The fill's neighbour graph walked by scipy, and the texel planes gathered by numpy."""
    import scipy.sparse
    import scipy.sparse.csgraph
    # The 327,680-triangle sphere: an icosahedron subdivided 7 times onto the sphere.
    t = (1 + 5 ** 0.5) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
             (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11),
             (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    v = np.array(verts, float)
    f = np.array(faces)
    for _ in range(7):
        edges = np.sort(np.concatenate([f[:, [0, 1]], f[:, [1, 2]], f[:, [2, 0]]]), axis=1)
        uniq, inv = np.unique(edges, axis=0, return_inverse=True)
        mids = len(v) + np.arange(len(uniq))
        v = np.vstack([v, (v[uniq[:, 0]] + v[uniq[:, 1]]) / 2])
        m = mids[inv.reshape(3, -1)]
        a, b, c = f[:, 0], f[:, 1], f[:, 2]
        f = np.vstack([np.c_[a, m[0], m[2]], np.c_[b, m[1], m[0]], np.c_[c, m[2], m[1]], np.c_[m[0], m[1], m[2]]])
    v /= np.linalg.norm(v, axis=1)[:, None]
    lower = v[:, 2] <= 0
    e = np.concatenate([f[:, [0, 1]], f[:, [1, 2]], f[:, [2, 0]]])
    keep = lower[e[:, 0]] & lower[e[:, 1]]
    e = e[keep]
    n = len(v)
    graph = scipy.sparse.coo_matrix((np.ones(len(e), np.int8), (e[:, 0], e[:, 1])), shape=(n, n)).tocsr()
    start = int(np.argmin(v[:, 2]))
    bfs = best_ms(lambda: scipy.sparse.csgraph.breadth_first_order(graph, start, directed=False), 3)
    rng = np.random.default_rng(1)
    vol = rng.integers(0, 256, size=(256, 256, 256), dtype=np.uint8)
    lut = rng.integers(0, 256, size=(256, 4), dtype=np.uint8)
    planes = best_ms(lambda: (lut[vol[128]], lut[vol[:, 128]], lut[vol[:, :, 128]]), 10)
    return {
        "BM_FillHalfSphere327680": ("csgraph.breadth_first_order, lower half of the sphere (aim ratio <= 1)", bfs),
        "BM_SliceTexels256": ("numpy LUT gather of three 256^2 planes (aim ratio <= 1)", planes),
    }


def movie_timings(vmv_ms):
    """One blended movie frame of the 163,842-vertex sphere (x, y, z and packed colours) by numpy."""
    rng = np.random.default_rng(3)
    n = 163842
    a = [rng.normal(size=n).astype(np.float32) for _ in range(3)]
    b = [rng.normal(size=n).astype(np.float32) for _ in range(3)]
    ca = (1056964608 + rng.integers(0, 1 << 24, n)).astype(np.int32)
    cb = (1056964608 + rng.integers(0, 1 << 24, n)).astype(np.int32)
    t = np.float32(0.37)
    u = np.float32(1) - t

    def frame():
        xyz = [u * p + t * q for p, q in zip(a, b)]
        out = np.full(n, 1056964608, np.int32)
        for shift in (16, 8, 0):
            blended = (((cb >> shift) & 255) * t + ((ca >> shift) & 255) * u).astype(np.int32)
            out += blended << shift
        return xyz, out

    result = {"BM_MovieFrame163842": ("numpy lerp of x, y, z and the colour channels (aim ratio <= 1)",
                                      best_ms(frame, 20))}
    if vmv_ms is not None:
        result["BM_ReadVmv10States163842"] = ("our plain read of the same bytes (aim ratio <= 1.5)", vmv_ms)
    return result


def plugin_data_timings():
    """One simulated subject (58 x 40 x 46 voxels, 378 volumes): its normal deviates as 16-bit values; and
    every voxel's row of three memory-mapped VTCs of 100 volumes, read one voxel after another."""
    count = 58 * 40 * 46 * (378 + 1)
    rng = np.random.default_rng()
    simulate = best_ms(lambda: rng.standard_normal(count).astype(np.int16), 1)
    folder = tempfile.mkdtemp()
    voxels = 58 * 40 * 46
    maps = []
    for i in range(3):
        path = os.path.join(folder, "run%d.vtc" % i)
        with open(path, "wb") as f:
            f.write(bytes(38))
            rng.integers(0, 16384, size=voxels * 100).astype("<u2").tofile(f)
        maps.append(np.memmap(path, dtype="<u2", mode="r", offset=38, shape=(voxels, 100)))

    def rows():
        total = 0
        for v in range(voxels):
            total += int(np.concatenate([m[v] for m in maps])[299])
        return total

    read = best_ms(rows, 1)
    for i in range(3):
        os.remove(os.path.join(folder, "run%d.vtc" % i))
    return {
        "BM_SimulateOneSubject": ("standard_normal(58*40*46*379).astype(int16)", simulate),
        "BM_MultiVtcAllVoxels": ("memmap rows of 3 VTCs, voxel after voxel", read),
    }


def pattern_analysis_timings():
    """The searchlight as scipy.ndimage.correlate of m^2 and of ones with the
    same ball (87 x 60 x 69, r 2 and 4), and the single-trial fits as one
    batched numpy.linalg.lstsq per trial over 60,000 windows of 21 points,
    as pattern_analysis_bench does."""
    rng = np.random.default_rng(1)
    m = rng.normal(0, 2, (69, 60, 87)).astype(np.float32)
    out = {}
    for r, name in ((2.0, "BM_SearchlightR2"), (4.0, "BM_SearchlightR4")):
        h = int(np.floor(r + 0.5))
        g = np.arange(-h, h + 1)
        ball = ((g[:, None, None] ** 2 + g[None, :, None] ** 2 + g[None, None, :] ** 2) <= r * r).astype(np.float32)

        def run(ball=ball):
            s = scipy.ndimage.correlate(m * m, ball, mode="constant")
            c = scipy.ndimage.correlate(np.ones_like(m), ball, mode="constant")
            return np.where(c < 1.5, m, s / np.maximum(c, 1))
        out[name] = (f"ndimage.correlate m^2 and ones, r {r:g}", best_ms(run, 2))
    data = rng.integers(900, 1100, (60000, 300)).astype(np.float64)
    col = np.convolve(np.r_[np.zeros(5), np.ones(4), np.zeros(12)], [0, 0.1, 0.3, 0.35, 0.2, 0.05])[:21]
    X = np.c_[np.ones(21), col]
    onsets = [6 + 7 * t for t in range(40)]

    def fits():
        for o in onsets:
            w = data[:, np.clip(np.arange(21) + o - 1 - 5, 0, 299)]
            b, res, rk, sv = np.linalg.lstsq(X, w.T, rcond=None)
            e = w.T - X @ b
            se = np.sqrt((e * e).sum(0) / 19 * np.linalg.inv(X.T @ X)[1, 1])
            np.where(se >= 1e-6, b[1] / np.maximum(se, 1e-30), 0.0)
    out["BM_SingleTrialMaps"] = ("lstsq per trial, 60000 x 21, 40 trials", best_ms(fits, 1))
    return out

def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    bench_dir = os.path.join(sys.argv[1], "bench")
    ours = run_benchmarks(os.path.join(bench_dir, "numerics_bench"))
    ours.update(run_benchmarks(os.path.join(bench_dir, "linalg_bench"), "BM_Svd300x30"))
    spatial = run_benchmarks(os.path.join(bench_dir, "spatial_bench"))
    ours.update(spatial)
    overlays = run_benchmarks(os.path.join(bench_dir, "slice_overlays_bench"))
    ours.update(overlays)
    vtc = run_benchmarks(os.path.join(bench_dir, "vtc_creation_bench"))
    ours.update(vtc)
    registration = run_benchmarks(os.path.join(bench_dir, "registration_bench"), "DirectBspline|AnisoGauss|CubicResample")
    ours.update(registration)
    cluster_dir = tempfile.mkdtemp()
    os.environ["CXZN_BENCH_DIR"] = cluster_dir
    glm = run_benchmarks(os.path.join(bench_dir, "glm_bench"))
    ours.update(glm)
    multi_study = run_benchmarks(os.path.join(bench_dir, "multi_study_glm_bench"))
    ours.update(multi_study)
    cluster = run_benchmarks(os.path.join(bench_dir, "slice_region_sums_bench"))
    ours.update(cluster)
    maps = run_benchmarks(os.path.join(bench_dir, "maps_bench"))
    ours.update(maps)
    interaction = run_benchmarks(os.path.join(bench_dir, "surface_interaction_bench"))
    ours.update(interaction)
    plugin_data = run_benchmarks(os.path.join(bench_dir, "plugin_data_bench"))
    ours.update(plugin_data)
    movies = run_benchmarks(os.path.join(bench_dir, "surface_movies_bench"))
    ours.update(movies)
    pattern = run_benchmarks(os.path.join(bench_dir, "pattern_analysis_bench"))
    ours.update(pattern)
    if not ours:
        sys.exit("no benchmark programs found in " + bench_dir)
    reference = numpy_timings()
    if spatial:
        reference.update(resampling_timings())
    if overlays:
        reference.update(overlay_timings())
    if vtc:
        reference.update(vtc_timings())
    if glm:
        reference.update(glm_timings())
        reference.update(glm_fit_timings(cluster_dir))
    if multi_study:
        reference.update(multi_study_timings(cluster_dir))
    if cluster:
        reference.update(slice_cluster_timings(cluster_dir))
    if maps:
        reference.update(map_timings())
    if registration:
        reference.update(registration_timings())
    if interaction:
        reference.update(surface_interaction_timings())
    if plugin_data:
        reference.update(plugin_data_timings())
    if movies:
        reference.update(movie_timings(movies.get("BM_ReadVmvBytes163842")))
    if pattern:
        reference.update(pattern_analysis_timings())
    print("numpy BLAS:", blas_description())
    print("load average: %.1f %.1f %.1f on %d processors" % (os.getloadavg() + (os.cpu_count(),)))
    print(f"{'benchmark':<20} {'ours ms':>10} {'numpy/scipy ms':>15}  {'ratio':>7}  reference")
    for name, (label, theirs) in reference.items():
        if name not in ours:
            continue
        print(f"{name:<20} {ours[name]:>10.3f} {theirs:>15.3f}  {ours[name] / theirs:>7.2f}  {label}")
    fft_table(bench_dir)
    fft3_table(bench_dir)


if __name__ == "__main__":
    main()
