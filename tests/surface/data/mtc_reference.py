"""Mesh time-course references written from the MTC file's table and the
sampling rule, independent of the program.

  mtc_reference.py write PATH NV NT VTCNAME PRTNAME [VERSION]
      writes an MTC file; value of vertex v at t is v * 10 + t * 0.25 - 3
  mtc_reference.py read PATH
      prints version, counts, header size, names and the values' sum
  mtc_reference.py sample RES DEPTH0 DEPTH1 POINTS.txt
      prints one line of NT values per vertex (POINTS: x y z nx ny nz per line)
      samples the VTC linear in x, y, z, t (box below) at vertex - d * normal
"""
import struct
import sys

import numpy as np


def put_name(b):
    return b + b"\0"


def write(path, nv, nt, vtc, prt, version=1):
    out = bytearray()
    out += struct.pack("<iii", version, nv, nt)
    out += put_name(vtc.encode("latin-1"))
    out += put_name(prt.encode("latin-1"))
    out += struct.pack("<i", 4)              # haemodynamic delay
    out += struct.pack("<f", 2000.0)         # TR
    out += struct.pack("<f", 2.25)           # delta
    out += struct.pack("<f", 1.5)            # tau
    out += struct.pack("<ii", 12, 3)         # segment size, offset
    out += struct.pack("<b", 1)
    v = np.arange(nv, dtype=np.float64)[:, None] * 10 + np.arange(nt)[None, :] * 0.25 - 3
    out += v.astype("<f4").tobytes()
    open(path, "wb").write(out)


def read(path):
    data = open(path, "rb").read()
    version, nv, nt = struct.unpack_from("<iii", data, 0)
    at = 12
    end = data.index(b"\0", at)
    vtc = data[at:end].decode("latin-1")
    at = end + 1
    end = data.index(b"\0", at)
    prt = data[at:end].decode("latin-1")
    at = end + 1
    delay, tr, delta, tau, size, offset, tail = struct.unpack_from("<ifffiib", data, at)
    at += 25
    values = np.frombuffer(data, dtype="<f4", count=nv * nt, offset=at).reshape(nv, nt)
    print(version, nv, nt, at, delay, tr, delta, tau, size, offset, tail, float(values.astype(np.float64).sum()))
    print(vtc)
    print(prt)


# The VTC box of the sampling test (anatomical coordinates, document axes).
BOX = dict(x0=20, x1=80, y0=30, y1=84, z0=10, z1=70)
NT = 4


def vtc_value(ax, ay, az, t):
    return ax * 3 + ay * 2 - az + 10 * t


def sample(res, d0, d1, points_path):
    pts = np.loadtxt(points_path, ndmin=2)          # (n, 6): x y z nx ny nz
    b = BOX
    dims = ((b["x1"] - b["x0"]) // res, (b["y1"] - b["y0"]) // res, (b["z1"] - b["z0"]) // res)
    # Grid values at VTC voxel corners (voxel centre convention of the file: start + v * res).
    gx, gy, gz = np.meshgrid(np.arange(dims[0]), np.arange(dims[1]), np.arange(dims[2]), indexing="ij")
    grid = np.stack([vtc_value(b["x0"] + gx * res, b["y0"] + gy * res, b["z0"] + gz * res, t)
                     for t in range(NT)]).astype(np.int16)          # (t, x, y, z)
    out = np.zeros((len(pts), NT))
    depths = []
    d = np.float32(d0)
    while d <= np.float32(d1):
        depths.append(d)
        d = np.float32(d + np.float32(1))
    for i, row in enumerate(pts.astype(np.float32)):
        p, n = row[:3], row[3:]
        acc = np.zeros(NT)
        cnt = 0
        for d in depths:
            q = (p - d * n).astype(np.float32)
            iq = np.trunc(q).astype(int)
            f = q - iq
            ok = all(iq[k] > lo + 1 and iq[k] < hi - res for k, (lo, hi) in
                     enumerate([(b["x0"], b["x1"]), (b["y0"], b["y1"]), (b["z0"], b["z1"])]))
            if not ok:
                continue
            v = [(iq[0] - b["x0"]) // res, (iq[1] - b["y0"]) // res, (iq[2] - b["z0"]) // res]
            if any(v[k] + 1 >= dims[k] for k in range(3)):
                continue
            if res == 1:
                from scipy.ndimage import map_coordinates
                c = np.array([[q[0] - b["x0"]], [q[1] - b["y0"]], [q[2] - b["z0"]]], dtype=np.float64)
                val = np.array([map_coordinates(grid[t].astype(np.float64), c, order=1)[0] for t in range(NT)])
            else:
                val = np.zeros(NT)
                for ox in (0, 1):
                    for oy in (0, 1):
                        for oz in (0, 1):
                            w = (f[0] if ox else 1 - f[0]) * (f[1] if oy else 1 - f[1]) * (f[2] if oz else 1 - f[2])
                            val += w * grid[:, v[0] + ox, v[1] + oy, v[2] + oz]
            acc += val
            cnt += 1
        out[i] = acc / cnt if cnt else 0
    for row in out:
        print(" ".join("%.6f" % x for x in row))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "write":
        write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6],
              int(sys.argv[7]) if len(sys.argv) > 7 else 1)
    elif cmd == "read":
        read(sys.argv[2])
    elif cmd == "sample":
        sample(int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5])
