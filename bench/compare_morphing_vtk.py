#!/usr/bin/python3
"""Times 1,000 smoothing iterations: ours on all cores beside VTK, in one run.

Usage: /usr/bin/python3 bench/compare_morphing_vtk.py <build folder>

Runs <build>/bench/morphing_bench, then vtkSmoothPolyDataFilter (relaxation
0.05, feature smoothing off) for 1,000 iterations on a rippled icosphere of
163,842 vertices. Skipped when VTK is not installed.
"""

import json
import os
import subprocess
import sys
import time


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "morphing_bench")
    out = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True)
    ours = json.loads(out.stdout)["benchmarks"][0]["real_time"]
    try:
        import vtk
    except ImportError:
        print("vtk not installed: reference skipped")
        print("ours: %.0f ms" % ours)
        return
    source = vtk.vtkPlatonicSolidSource()
    source.SetSolidTypeToIcosahedron()
    sub = vtk.vtkLoopSubdivisionFilter()
    sub.SetInputConnection(source.GetOutputPort())
    sub.SetNumberOfSubdivisions(7)
    sub.Update()
    poly = sub.GetOutput()
    pts = poly.GetPoints()
    import math
    for i in range(pts.GetNumberOfPoints()):
        x, y, z = pts.GetPoint(i)
        r = math.sqrt(x * x + y * y + z * z)
        s = 50 / r * (1 + 0.15 * math.sin(5 * math.atan2(y, x)) * math.cos(3 * math.asin(z / r)))
        pts.SetPoint(i, 128 + x * s, 128 + y * s, 128 + z * s)
    smooth = vtk.vtkSmoothPolyDataFilter()
    smooth.SetInputData(poly)
    smooth.SetNumberOfIterations(1000)
    smooth.SetRelaxationFactor(0.05)
    smooth.FeatureEdgeSmoothingOff()
    smooth.SetConvergence(0)
    t = time.perf_counter()
    smooth.Update()
    theirs = (time.perf_counter() - t) * 1e3
    print("%-40s %10s %10s" % ("1,000 smoothing iterations", "ours ms", "vtk ms"))
    print("%-40s %10.0f %10.0f  (%d vertices)" % ("", ours, theirs, pts.GetNumberOfPoints()))


if __name__ == "__main__":
    main()
