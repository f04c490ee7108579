#!/usr/bin/python3
"""Times mesh smoothing: ours beside VTK on the same mesh, in one run.

Usage: /usr/bin/python3 bench/compare_morphing_vtk.py <build folder> [long]

Runs <build>/bench/morphing_bench (150 smoothing iterations of the
163,842-vertex rippled sphere on 1, 4 and 8 threads, medians of 5), then
vtkSmoothPolyDataFilter (relaxation 0.05, feature smoothing off, no
convergence stop) for 150 iterations on the mesh the bench wrote, median of
5. Prints the ratio of one thread to VTK (aim: at most 1) and the speed-ups
of 4 and 8 threads over one (aim: at least 3). With "long" it also times 1,000
iterations on all cores beside VTK once. Skipped when VTK is not installed.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from bench_json import benchmark_runs  # noqa: E402


def run_bench(program, filt, repetitions, env):
    args = [program, "--benchmark_format=json", "--benchmark_filter=" + filt]
    if repetitions > 1:
        args += ["--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=true"]
    out = subprocess.run(args, capture_output=True, text=True, check=True, env=env)
    rows = {}
    for b in benchmark_runs(out.stdout):
        if repetitions > 1 and b.get("aggregate_name") != "median":
            continue
        rows[b["run_name"].replace("/real_time", "")] = b["real_time"]
    return rows


def polydata(vtk, path):
    from vtk.util.numpy_support import numpy_to_vtk, numpy_to_vtkIdTypeArray
    raw = np.fromfile(path, np.uint8)
    nv, nt = np.frombuffer(raw[:8].tobytes(), np.int32)
    xyz = np.frombuffer(raw[8:8 + 12 * nv].tobytes(), np.float32).reshape(3, nv).T.copy()
    tri = np.frombuffer(raw[8 + 12 * nv:8 + 12 * nv + 12 * nt].tobytes(), np.int32).reshape(nt, 3)
    points = vtk.vtkPoints()
    points.SetData(numpy_to_vtk(xyz, deep=True))
    cells = np.hstack([np.full((nt, 1), 3, np.int64), tri.astype(np.int64)]).ravel()
    polys = vtk.vtkCellArray()
    polys.SetCells(int(nt), numpy_to_vtkIdTypeArray(cells, deep=True))
    poly = vtk.vtkPolyData()
    poly.SetPoints(points)
    poly.SetPolys(polys)
    return poly, int(nv)


def vtk_ms(vtk, poly, iterations, repeat):
    times = []
    for _ in range(repeat):
        smooth = vtk.vtkSmoothPolyDataFilter()
        smooth.SetInputData(poly)
        smooth.SetNumberOfIterations(iterations)
        smooth.SetRelaxationFactor(0.05)
        smooth.FeatureEdgeSmoothingOff()
        smooth.SetConvergence(0)
        t = time.perf_counter()
        smooth.Update()
        times.append(time.perf_counter() - t)
    return statistics.median(times) * 1e3


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] != "long"):
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "morphing_bench")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "sphere.bin")
        env = dict(os.environ, CXZN_SMOOTHING_MESH=path)
        ours = run_bench(program, "BM_Smooth150", 5, env)
        try:
            import vtk
        except ImportError:
            print("vtk not installed: reference skipped")
            for name, ms in ours.items():
                print("%-52s %10.0f ms" % (name, ms))
            return
        poly, nv = polydata(vtk, path)
    theirs = vtk_ms(vtk, poly, 150, 5)
    one = ours.get("BM_Smooth150IterationsOfTheRippledSphere/1")
    four = ours.get("BM_Smooth150IterationsOfTheRippledSphere/4")
    eight = ours.get("BM_Smooth150IterationsOfTheRippledSphere/8")
    print("%-36s %10s %10s %8s" % ("150 smoothing iterations, %d vertices" % nv, "ours ms", "vtk ms", "ratio"))
    print("%-36s %10.0f %10.0f %8.2f" % ("  one thread", one, theirs, one / theirs))
    print("%-36s %10.0f %10.0f %8.2f" % ("  4 threads", four, theirs, four / theirs))
    print("%-36s %10.0f %10.0f %8.2f" % ("  8 threads", eight, theirs, eight / theirs))
    print("speed-up over one thread: %.2fx on 4, %.2fx on 8" % (one / four, one / eight))
    if len(sys.argv) == 3:
        long_run = run_bench(program, "BM_Smooth1000", 1, dict(os.environ))
        ms = next(iter(long_run.values()))
        ref = vtk_ms(vtk, poly, 1000, 1)
        print("%-36s %10.0f %10.0f %8.2f" % ("1,000 iterations, all cores", ms, ref, ms / ref))


if __name__ == "__main__":
    main()
