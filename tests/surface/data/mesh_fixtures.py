"""Independent SRF writer and reader, and reference meshes for the surface tests.

SRF layout (little-endian): float32 version, int32 type, int32 nV, int32 nT,
3 float32 centre, nV float32 x, y, z, nx, ny, nz, from 1.0 two RGBA float32
colours, nV int32 colour codes, per vertex int32 count + indices, 3 nT int32
triangles, from 3.0 int32 strip count + entries, from 4.0 a zero-ended name.

Usage:
  mesh_fixtures.py versions DIR             octahedron files v05/v20/v30/v40/negative
  mesh_fixtures.py dump FILE                fields of an SRF file, one per line
  mesh_fixtures.py sphere FILE PASSES RIPPLE   icosphere (inward winding) + vtk normals
  mesh_fixtures.py curvature FILE           deeply rippled icosphere + vtkCurvatures mean curvature
"""
import struct
import sys

import numpy as np

OCTA_V = [(10, 0, 0), (-10, 0, 0), (0, 10, 0), (0, -10, 0), (0, 0, 10), (0, 0, -10)]
# Triangles wound so that the right-hand normal points inward.
OCTA_T = [(0, 4, 2), (2, 4, 1), (1, 4, 3), (3, 4, 0), (0, 2, 5), (2, 1, 5), (1, 3, 5), (3, 0, 5)]


def rings(nv, tris):
    """Neighbour rings ordered like the triangles: for (v, a, b) a comes right before b."""
    nxt = [dict() for _ in range(nv)]
    for t in tris:
        for k in range(3):
            v, a, b = t[k], t[(k + 1) % 3], t[(k + 2) % 3]
            nxt[v][a] = b
    out = []
    for v in range(nv):
        if not nxt[v]:
            out.append([])
            continue
        start = min(nxt[v])
        ring = [start]
        while True:
            n = nxt[v][ring[-1]]
            if n == start:
                break
            ring.append(n)
        out.append(ring)
    return out


def write_srf(path, version, stype, verts, normals, tris, codes, strips=None, linked=None, convex=None, concave=None):
    v = np.asarray(verts, dtype='<f4')
    n = np.asarray(normals, dtype='<f4')
    nv, nt = len(v), len(tris)
    out = bytearray(struct.pack('<fi', version, stype))
    if stype >= 0:
        out += struct.pack('<ii', nv, nt)
        out += struct.pack('<3f', *v.mean(axis=0))
        for col in range(3):
            out += v[:, col].tobytes()
        for col in range(3):
            out += n[:, col].tobytes()
        if version >= 1.0:
            out += struct.pack('<4f', *(convex or (0.1, 0.2, 0.3, 1.0)))
            out += struct.pack('<4f', *(concave or (0.4, 0.5, 0.6, 0.5)))
        out += np.asarray(codes, dtype='<i4').tobytes()
        for ring in rings(nv, tris):
            out += struct.pack('<i', len(ring)) + np.asarray(ring, dtype='<i4').tobytes()
        out += np.asarray(tris, dtype='<i4').tobytes()
        if version >= 3.0:
            s = strips or []
            out += struct.pack('<i', len(s)) + np.asarray(s, dtype='<i4').tobytes()
        if version >= 4.0:
            out += (linked or '').encode() + b'\0'
    with open(path, 'wb') as f:
        f.write(bytes(out))


def dump(path):
    data = open(path, 'rb').read()
    pos = 0

    def take(fmt, count=1):
        nonlocal pos
        size = struct.calcsize('<' + fmt) * count
        vals = struct.unpack_from('<' + fmt * count, data, pos)
        pos += size
        return list(vals)

    version, stype = take('f')[0], take('i')[0]
    print('version', version)
    print('type', stype)
    if stype < 0:
        print('end', pos, len(data))
        return
    nv, nt = take('i', 2)
    print('counts', nv, nt)
    print('centre', *take('f', 3))
    for name in ('x', 'y', 'z', 'nx', 'ny', 'nz'):
        print(name, *take('f', nv))
    if version >= 1.0:
        print('convex', *take('f', 4))
        print('concave', *take('f', 4))
    print('codes', *take('i', nv))
    for v in range(nv):
        c = take('i')[0]
        print('ring', v, *take('i', c))
    print('triangles', *take('i', 3 * nt))
    if version >= 3.0:
        c = take('i')[0]
        print('strips', c, *take('i', max(c, 0)))
    if version >= 4.0:
        end = data.index(b'\0', pos)
        print('linked', data[pos:end].decode() or '-')
        pos = end + 1
    print('end', pos, len(data))


def icosphere(passes, ripple):
    t = (1 + 5 ** 0.5) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
             (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    verts = [np.array(p, float) / np.linalg.norm(p) for p in verts]
    tris = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
            (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5),
            (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(passes):
        cache = {}

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in cache:
                p = verts[a] + verts[b]
                verts.append(p / np.linalg.norm(p))
                cache[key] = len(verts) - 1
            return cache[key]

        new = []
        for a, b, c in tris:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            new += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        tris = new
    v = np.array(verts)
    # Inward winding: (P1 - P0) x (P2 - P0) points to the centre.
    fixed = []
    for a, b, c in tris:
        n = np.cross(v[b] - v[a], v[c] - v[a])
        fixed.append((a, b, c) if np.dot(n, v[a]) < 0 else (a, c, b))
    lon = np.arctan2(v[:, 1], v[:, 0])
    lat = np.arcsin(np.clip(v[:, 2], -1, 1))
    radius = 50 * (1 + ripple * np.sin(5 * lon) * np.cos(3 * lat))
    return v * radius[:, None] + 128, fixed


def vtk_poly(verts, tris):
    import vtk
    pts = vtk.vtkPoints()
    for p in verts:
        pts.InsertNextPoint(*p)
    cells = vtk.vtkCellArray()
    for t in tris:
        cells.InsertNextCell(3, t)
    poly = vtk.vtkPolyData()
    poly.SetPoints(pts)
    poly.SetPolys(cells)
    return poly


def main():
    mode = sys.argv[1]
    if mode == 'versions':
        out = sys.argv[2]
        normals = [(0, 0, 0)] * 6
        codes = [0, 1, 10004, 1005, -1000, 1056964608 + (10 << 16) + (20 << 8) + 30]
        strips = [0, 4, 2, 1, -1]
        write_srf(out + '/v05.srf', 0.5, 0, OCTA_V, normals, OCTA_T, codes)
        write_srf(out + '/v20.srf', 2.0, 0, OCTA_V, normals, OCTA_T, codes)
        write_srf(out + '/v30.srf', 3.0, 2, OCTA_V, normals, OCTA_T, codes, strips=strips)
        write_srf(out + '/v30_nostrips.srf', 3.0, 2, OCTA_V, normals, OCTA_T, codes, strips=[])
        write_srf(out + '/v40.srf', 4.0, 1, OCTA_V, normals, OCTA_T, codes, strips=strips,
                  linked='folded\\brain.srf')
        write_srf(out + '/negative.srf', 4.0, -1, [], [], [], [])
    elif mode == 'dump':
        dump(sys.argv[2])
    elif mode in ('sphere', 'curvature'):
        import vtk
        if mode == 'sphere':
            verts, tris = icosphere(int(sys.argv[3]), float(sys.argv[4]))
        else:
            verts, tris = icosphere(4, 0.3)
        write_srf(sys.argv[2], 4.0, 0, verts, [(0, 0, 0)] * len(verts), tris, [0] * len(verts))
        poly = vtk_poly(verts, tris)
        if mode == 'sphere':
            f = vtk.vtkPolyDataNormals()
            f.SetInputData(poly)
            f.SplittingOff()
            f.ConsistencyOff()
            f.AutoOrientNormalsOff()
            f.ComputePointNormalsOn()
            f.Update()
            n = f.GetOutput().GetPointData().GetNormals()
            for i in range(n.GetNumberOfTuples()):
                print(*n.GetTuple3(i))
        else:
            c = vtk.vtkCurvatures()
            c.SetInputData(poly)
            c.SetCurvatureTypeToMean()
            c.Update()
            h = c.GetOutput().GetPointData().GetScalars()
            print(*[h.GetValue(i) for i in range(h.GetNumberOfTuples())])


if __name__ == '__main__':
    main()
