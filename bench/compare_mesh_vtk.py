#!/usr/bin/python3
"""Times mesh building: ours beside skimage and VTK, in one run.

Usage: /usr/bin/python3 bench/compare_mesh_vtk.py <build folder>

Runs <build>/bench/mesh_build_bench, then times skimage.measure.marching_cubes
on the mask of the same two-hemisphere phantom and vtkQuadricDecimation of a
327,680-triangle icosphere to 20,000 vertices. A reference that is not
installed is skipped.
"""

import json
import os
import subprocess
import sys
import time

import numpy as np


def best_ms(fn, repeat):
    best = float("inf")
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t)
    return best * 1e3


def phantom():
    z, y, x = np.mgrid[0:256, 0:256, 0:256]
    mask = np.zeros((256, 256, 256), bool)
    for cz in (96.0, 160.0):
        mask |= ((x - 128) / 80.0) ** 2 + ((y - 128) / 60.0) ** 2 + ((z - cz) / 30.0) ** 2 <= 1
    return mask


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "bench", "mesh_build_bench")
    out = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True)
    ours = {b["name"].split("/")[0]: b["real_time"] for b in json.loads(out.stdout)["benchmarks"]}
    rows = []
    try:
        from skimage.measure import marching_cubes
        mask = phantom().astype(np.float32)
        rows.append(("reconstruction 256^3", ours.get("BM_ReconstructTwoHemispheres256"),
                     best_ms(lambda: marching_cubes(mask, 0.5), 3), "skimage marching_cubes"))
    except ImportError:
        print("skimage not installed: reconstruction reference skipped")
    try:
        import vtk
        source = vtk.vtkPlatonicSolidSource()
        source.SetSolidTypeToIcosahedron()
        sub = vtk.vtkLinearSubdivisionFilter()
        sub.SetInputConnection(source.GetOutputPort())
        sub.SetNumberOfSubdivisions(7)
        clean = vtk.vtkCleanPolyData()
        clean.SetInputConnection(sub.GetOutputPort())
        clean.Update()
        sphere = clean.GetOutput()

        def decimate():
            d = vtk.vtkQuadricDecimation()
            d.SetInputData(sphere)
            d.SetTargetReduction(1 - 20000 / sphere.GetNumberOfPoints())
            d.Update()

        rows.append(("decimation 327680 -> 20000", ours.get("BM_DecimateSphere327680To20000"),
                     best_ms(decimate, 3), "vtkQuadricDecimation"))
    except ImportError:
        print("python3-vtk9 not installed: decimation reference skipped")
    print(f"{'work':<28} {'ours ms':>9} {'ref ms':>9} {'ratio':>6}  reference")
    for label, mine, theirs, ref in rows:
        if mine is None:
            continue
        print(f"{label:<28} {mine:>9.1f} {theirs:>9.1f} {mine / theirs:>6.2f}  {ref}")


if __name__ == "__main__":
    main()
