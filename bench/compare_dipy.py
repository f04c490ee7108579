#!/usr/bin/python3
"""Times the tensor estimation and fibre benchmarks beside dipy (and vtk) in one run.

Usage: /usr/bin/python3 bench/compare_dipy.py <build folder>

Both fit the same synthetic 96 x 96 x 60 DMR of 31 volumes (one b 0, thirty
directions of a golden-angle spiral at b 1000, a prolate tensor per voxel
turned about z) with ordinary least squares.

Both track 100,000 seeds through the curved bundles of bench/fiber_bench.cpp
(quarter circles about the box corner's z axis, FA high for radii 20 to 80;
step 0.5, FA threshold 0.2): ours trilinear on the worker threads, dipy's
LocalTracking through peaks_from_model(TensorModel) of signals made from the
same tensors. With python3-vtk9, vtkTubeFilter (7 sides, capped) sweeps the
benchmark's 20,000 helices of 50 points beside our tube batches.
"""
import subprocess
import sys
import timeit

import numpy as np
from dipy.core.gradients import gradient_table
from dipy.reconst.dti import TensorModel
from bench_json import benchmark_runs  # noqa: E402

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


def curved_bundles():
    x, y, z = np.meshgrid(np.arange(X) + 0.5, np.arange(Y) + 0.5, np.arange(Z) + 0.5, indexing="ij")
    r = np.hypot(x, y)
    e = np.stack([-y / r, x / r, np.zeros_like(r)], -1)
    bundle = (r > 20) & (r < 80)
    i = np.arange(N - 1)
    zz = 1.0 - (i + 0.5) / (N - 1)
    rr, phi = np.sqrt(1 - zz * zz), i * 2.399963229728653
    g = np.column_stack([rr * np.cos(phi), rr * np.sin(phi), zz])
    l1, l2 = 1.7e-3, np.where(bundle, 0.3e-3, 1.7e-3)
    adc = l2[..., None] + (l1 - l2)[..., None] * (e @ g.T) ** 2
    data = np.concatenate([np.ones(r.shape + (1,)), np.exp(-1000.0 * adc)], -1)
    return data, gradient_table(np.r_[0, np.full(N - 1, 1000.0)], np.vstack([[0, 0, 0], g])), bundle


def seeds():
    i = np.arange(100000)
    s = np.column_stack([30 + 0.4 * (i % 100), 30 + 0.4 * ((i // 100) % 100), 5 + 5.0 * (i // 10000)])
    return s - 0.5   # dipy's voxel centres lie at integer coordinates


def dipy_tracking_ms():
    from dipy.data import default_sphere
    from dipy.direction import peaks_from_model
    from dipy.reconst.dti import fractional_anisotropy
    from dipy.tracking.local_tracking import LocalTracking
    from dipy.tracking.stopping_criterion import ThresholdStoppingCriterion
    from dipy.tracking.streamline import Streamlines
    data, gtab, bundle = curved_bundles()
    model = TensorModel(gtab)
    fa = fractional_anisotropy(model.fit(data, mask=bundle).evals)
    peaks = peaks_from_model(model, data, default_sphere, 0.5, 25, mask=bundle, npeaks=1)
    criterion = ThresholdStoppingCriterion(fa, 0.2)
    start = timeit.default_timer()
    lines = Streamlines(LocalTracking(peaks, criterion, seeds(), np.eye(4), step_size=0.5, maxlen=100000))
    return (timeit.default_timer() - start) * 1000, len(lines)


def vtk_tubes_ms():
    try:
        import vtk
        from vtk.util.numpy_support import numpy_to_vtk
    except ImportError:
        return None
    k = np.arange(50)
    a = k * 2 * np.pi / 25
    h = np.arange(20000)[:, None]
    p = np.stack([(h % 100) * 2 + 5 * np.cos(a), (h // 100) * 2 + 5 * np.sin(a),
                  np.broadcast_to(0.5 * k, (20000, 50))], -1).reshape(-1, 3).astype(np.float32)
    points = vtk.vtkPoints()
    points.SetData(numpy_to_vtk(p, deep=True))
    cells = vtk.vtkCellArray()
    cells.SetData(numpy_to_vtk(np.arange(0, len(p) + 1, 50, dtype=np.int64), deep=True, array_type=vtk.VTK_ID_TYPE),
                  numpy_to_vtk(np.arange(len(p), dtype=np.int64), deep=True, array_type=vtk.VTK_ID_TYPE))
    poly = vtk.vtkPolyData()
    poly.SetPoints(points)
    poly.SetLines(cells)
    tube = vtk.vtkTubeFilter()
    tube.SetInputData(poly)
    tube.SetNumberOfSides(7)
    tube.SetRadius(0.3)
    tube.CappingOn()

    def run():
        tube.Modified()
        tube.Update()
    return min(timeit.repeat(run, number=1, repeat=3)) * 1000


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    r = subprocess.run([build + "/bench/diffusion_bench", "--benchmark_format=json"], capture_output=True, text=True,
                       check=True)
    f = subprocess.run([build + "/bench/fiber_bench", "--benchmark_format=json"], capture_output=True, text=True,
                       check=True)
    fibres = {b["name"].split("/")[0]: b for b in benchmark_runs(f.stdout)}
    ours = next(b for b in benchmark_runs(r.stdout) if b["name"].startswith("BM_FitTensorsOLS"))
    d, g, b = data()
    model = TensorModel(gradient_table(b, g), fit_method="OLS")
    fit_ms = min(timeit.repeat(lambda: model.fit(d), number=1, repeat=3)) * 1000
    print("%-28s %10s %10s" % ("", "ours ms", "dipy ms"))
    print("%-28s %10.1f %10.1f   (%d threads)" % ("OLS fit 96x96x60 x 31", ours["real_time"], fit_ms,
                                                  ours.get("threads", 0)))
    track = fibres["BM_TrackFibers100k"]
    dipy_ms, count = dipy_tracking_ms()
    print("%-28s %10.1f %10.1f   (%d threads; %d dipy streamlines)" % (
        "tracking 100,000 seeds", track["real_time"], dipy_ms, track.get("threads", 0), count))
    tubes_ms = vtk_tubes_ms()
    if tubes_ms is not None:
        print("%-28s %10.1f %10.1f   (vtkTubeFilter)" % ("tubes 20,000 x 50 points", fibres["BM_FiberTubes"]["real_time"],
                                                         tubes_ms))


if __name__ == "__main__":
    main()
