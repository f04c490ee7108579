#!/usr/bin/python3
"""Times mesh building: ours beside skimage and VTK, in one run.

Usage: /usr/bin/python3 bench/compare_mesh_vtk.py <build folder> [nearest | reconstruction | decimation]

Runs <build>/bench/mesh_build_bench, then times skimage.measure.marching_cubes
on the masks of the same two-hemisphere phantom and folded ball (three sizes,
about 50k, 150k and 310k vertices of ours; one row each, ours then the
reference, medians of 5) and vtkQuadricDecimation of a 327,680-triangle
icosphere to 20,000 vertices. With "reconstruction" only the marching-cubes
rows are measured; run it under taskset -c <core> for one processor. Under an X display (xvfb-run)
it also runs <build>/bench/surface_view_gui_bench and draws the same rippled
sphere at 800 x 600 with two lights in an offscreen VTK render window. A
reference that is not installed is skipped.

It also runs <build>/bench/nearest_vertex_bench (5,000 nearest-vertex
queries on 55,568 vertices, index built and queried, one thread) and
scipy's cKDTree built and queried on the same points, medians of 5 each.
With "nearest" only that row is measured.

With "decimation" it times the sphere of 55,568 vertices decimated to
40,000, 30,000, 20,000 and 10,000 (mesh_build_bench's BM_DecimateSphere55568,
which writes the mesh for this script) beside vtkQuadricDecimation of the same
mesh to the same counts, taking turns five times; medians. Run it under
taskset -c <core> for one processor.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from bench_json import benchmark_runs  # noqa: E402


def best_ms(fn, repeat):
    best = float("inf")
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t)
    return best * 1e3


def median_ms(fn, repeat=5):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return statistics.median(times) * 1e3


def nearest_rows(build):
    program = os.path.join(build, "bench", "nearest_vertex_bench")
    try:
        from scipy.spatial import cKDTree
    except ImportError:
        print("scipy not installed: nearest-vertex reference skipped")
        return []
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "points.f32")
        out = subprocess.run([program, "--benchmark_format=json", "--benchmark_filter=Index|Finder",
                              "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                             env=dict(os.environ, CXZN_NEAREST_POINTS=path), capture_output=True, text=True,
                             check=True)
        data = np.fromfile(path, np.float32)
    medians = {b["run_name"].split("/")[0]: b["real_time"] for b in benchmark_runs(out.stdout)
               if b.get("aggregate_name") == "median"}
    n = 55568
    points = data[:3 * n].reshape(3, n).T.copy()
    queries = data[3 * n:].reshape(3, -1).T.copy()
    reference = median_ms(lambda: cKDTree(points).query(queries))
    return [("nearest 5000 of 55568", medians.get("BM_NearestVertexIndex5000Of55568"), reference,
             "cKDTree build + query"),
            ("  through the finder", medians.get("BM_NearestVertexFinder5000Of55568"), reference,
             "cKDTree build + query")]


def decimation_rows(build):
    try:
        import vtk
        from vtk.util.numpy_support import numpy_to_vtk, numpy_to_vtkIdTypeArray
    except ImportError:
        print("python3-vtk9 not installed: decimation reference skipped")
        return []
    program = os.path.join(build, "bench", "mesh_build_bench")
    targets = (40000, 30000, 20000, 10000)
    ours = {t: [] for t in targets}
    theirs = {t: [] for t in targets}
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "sphere.bin")
        poly = None
        for _ in range(5):
            out = subprocess.run([program, "--benchmark_format=json", "--benchmark_filter=^BM_DecimateSphere55568/"],
                                 env=dict(os.environ, CXZN_DECIMATION_MESH=path), capture_output=True, text=True,
                                 check=True)
            for b in benchmark_runs(out.stdout):
                ours[int(b["name"].split("/")[1])].append(b["real_time"])
            if poly is None:
                raw = np.fromfile(path, np.uint8)
                nv, nt = np.frombuffer(raw[:8].tobytes(), np.int32)
                points = np.frombuffer(raw[8:8 + 12 * nv].tobytes(), np.float32).reshape(nv, 3).copy()
                corners = np.frombuffer(raw[8 + 12 * nv:].tobytes(), np.int32).astype(np.int64)
                poly = vtk.vtkPolyData()
                p = vtk.vtkPoints()
                p.SetData(numpy_to_vtk(points, deep=True))
                poly.SetPoints(p)
                cells = vtk.vtkCellArray()
                cells.SetData(numpy_to_vtkIdTypeArray(np.arange(0, 3 * nt + 1, 3, dtype=np.int64), deep=True),
                              numpy_to_vtkIdTypeArray(corners, deep=True))
                poly.SetPolys(cells)
            for t in targets:
                def decimate():
                    d = vtk.vtkQuadricDecimation()
                    d.SetInputData(poly)
                    d.SetTargetReduction(1 - t / nv)
                    d.Update()
                theirs[t].append(median_ms(decimate, 1))
    return [(f"decimation {nv} -> {t}", statistics.median(ours[t]), statistics.median(theirs[t]),
             "vtkQuadricDecimation") for t in targets]


def print_rows(rows):
    print(f"{'work':<28} {'ours ms':>9} {'ref ms':>9} {'ratio':>6}  reference")
    for label, mine, theirs, ref in rows:
        if mine is None:
            continue
        print(f"{label:<28} {mine:>9.1f} {theirs:>9.1f} {mine / theirs:>6.2f}  {ref}")
    print(f"load: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}")


def folded_ball(scale):
    z, y, x = np.mgrid[0:256, 0:256, 0:256].astype(np.float64)
    dx, dy, dz = (x - 128) / scale, (y - 128) / scale, (z - 128) / scale
    r = np.sqrt(dx * dx + dy * dy + dz * dz)
    return r < 100 + 12 * np.sin(dx / 5) * np.sin(dy / 5) * np.sin(dz / 5)


def reconstruction_rows(build):
    """Each row: our median of 5, then skimage's median of 5 on the same mask."""
    try:
        from skimage.measure import marching_cubes
    except ImportError:
        print("skimage not installed: reconstruction reference skipped")
        return []
    program = os.path.join(build, "bench", "mesh_build_bench")
    rows = []
    cases = [("two hemispheres 256^3", "BM_ReconstructTwoHemispheres256", phantom)]
    cases += [(f"folded ball {tenths / 10:.1f} 256^3", f"BM_ReconstructFoldedBall256/{tenths}",
               lambda tenths=tenths: folded_ball(tenths / 10)) for tenths in (4, 7, 10)]
    for label, name, volume in cases:
        out = subprocess.run([program, "--benchmark_format=json", f"--benchmark_filter=^{name}$",
                              "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                             capture_output=True, text=True, check=True)
        runs = [b for b in benchmark_runs(out.stdout) if b.get("aggregate_name") == "median"]
        mask = volume().astype(np.float32)
        vertices = len(marching_cubes(mask, 0.5)[0])
        reference = median_ms(lambda: marching_cubes(mask, 0.5))
        ours = runs[0]["real_time"] if runs else None
        count = int(runs[0].get("vertices", 0)) if runs else 0
        rows.append((f"{label}", ours, reference, f"skimage marching_cubes ({count} / {vertices} vertices)"))
    return rows


def phantom():
    z, y, x = np.mgrid[0:256, 0:256, 0:256]
    mask = np.zeros((256, 256, 256), bool)
    for cz in (96.0, 160.0):
        mask |= ((x - 128) / 80.0) ** 2 + ((y - 128) / 60.0) ** 2 + ((z - cz) / 30.0) ** 2 <= 1
    return mask


def main():
    modes = {"nearest": nearest_rows, "reconstruction": reconstruction_rows, "decimation": decimation_rows}
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] not in modes):
        sys.exit(__doc__)
    if len(sys.argv) == 3:
        print_rows(modes[sys.argv[2]](sys.argv[1]))
        return
    program = os.path.join(sys.argv[1], "bench", "mesh_build_bench")
    out = subprocess.run([program, "--benchmark_format=json", "--benchmark_filter=Decimate"], capture_output=True,
                         text=True, check=True)
    ours = {b["name"].split("/")[0]: b["real_time"] for b in benchmark_runs(out.stdout)}
    rows = reconstruction_rows(sys.argv[1])
    try:
        import vtk
        sphere = icosphere(vtk)

        def decimate():
            d = vtk.vtkQuadricDecimation()
            d.SetInputData(sphere)
            d.SetTargetReduction(1 - 20000 / sphere.GetNumberOfPoints())
            d.Update()

        rows.append(("decimation 327680 -> 20000", ours.get("BM_DecimateSphere327680To20000"),
                     best_ms(decimate, 3), "vtkQuadricDecimation"))
    except ImportError:
        print("python3-vtk9 not installed: decimation reference skipped")
    view_program = os.path.join(sys.argv[1], "bench", "surface_view_gui_bench")
    if os.environ.get("DISPLAY") and os.path.exists(view_program):
        try:
            import vtk
            rows += view_rows(vtk, view_program)
        except ImportError:
            print("python3-vtk9 not installed: drawing reference skipped")
    rows += nearest_rows(sys.argv[1])
    print_rows(rows)


def icosphere(vtk):
    """The 327,680-triangle icosahedron subdivision."""
    source = vtk.vtkPlatonicSolidSource()
    source.SetSolidTypeToIcosahedron()
    sub = vtk.vtkLinearSubdivisionFilter()
    sub.SetInputConnection(source.GetOutputPort())
    sub.SetNumberOfSubdivisions(7)
    clean = vtk.vtkCleanPolyData()
    clean.SetInputConnection(sub.GetOutputPort())
    clean.Update()
    return clean.GetOutput()


def rippled_sphere(vtk):
    poly = icosphere(vtk)
    from vtk.util.numpy_support import numpy_to_vtk, vtk_to_numpy
    p = vtk_to_numpy(poly.GetPoints().GetData()).astype(float)
    p /= np.linalg.norm(p, axis=1)[:, None]
    theta = np.arccos(p[:, 2])
    phi = np.arctan2(p[:, 1], p[:, 0])
    p *= (80 + 4 * np.sin(6 * theta) * np.sin(6 * phi))[:, None]
    poly.GetPoints().SetData(numpy_to_vtk(p.astype(np.float32), deep=True))
    normals = vtk.vtkPolyDataNormals()
    normals.SetInputData(poly)
    normals.Update()
    return normals.GetOutput()


def view_rows(vtk, program):
    out = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, check=True)
    ours = {b["name"].split("/")[0]: b["real_time"] for b in benchmark_runs(out.stdout)}
    import tempfile
    sphere = rippled_sphere(vtk)
    folder = tempfile.mkdtemp()
    path = os.path.join(folder, "rippled.vtp")
    writer = vtk.vtkXMLPolyDataWriter()
    writer.SetFileName(path)
    writer.SetInputData(sphere)
    writer.SetDataModeToBinary()
    writer.Write()

    window = vtk.vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.SetSize(800, 600)
    renderer = vtk.vtkRenderer()
    window.AddRenderer(renderer)
    for pos in ((-0.5, -0.2, -0.8), (0.5, -0.2, -0.8)):
        light = vtk.vtkLight()
        light.SetPosition(*pos)
        light.SetFocalPoint(0, 0, 0)
        renderer.AddLight(light)
    mapper = vtk.vtkPolyDataMapper()
    actor = vtk.vtkActor()
    actor.SetMapper(mapper)
    renderer.AddActor(actor)

    def load_and_draw():
        reader = vtk.vtkXMLPolyDataReader()
        reader.SetFileName(path)
        reader.Update()
        mapper.SetInputData(reader.GetOutput())
        mapper.Modified()
        renderer.ResetCamera()
        window.Render()

    load_and_draw()

    def redraw():
        renderer.GetActiveCamera().Azimuth(1)
        window.Render()

    return [("redraw 327680 triangles", ours.get("BM_RedrawRippledSphere"), best_ms(redraw, 10),
             "VTK offscreen render"),
            ("load + first frame", ours.get("BM_LoadRippledSphereAndFirstFrame"), best_ms(load_and_draw, 3),
             "VTK XML reader + render")]


if __name__ == "__main__":
    main()
