# Independent writer of a small study list for the multi-study GLM tests:
# five VTCs of four subjects (S1_a, S1_b, S2_a, S3_a, S4_a; x boxes 57-231 and
# 60-231 at resolution 3, 2 x 2 voxels in y and z, 100 volumes and 120 for
# S1_b), their SDMs (A, B, Constant), an RTC of S1_b, SDMs with the
# predictors reordered (B, A), with an unknown one (A, C), with a zero
# column, without a constant, and a version 2 SSM/MTC pair set of 30
# vertices: python3 multi_study_writer.py <folder>
import os
import struct
import sys

import numpy as np

d = sys.argv[1]
rng = np.random.default_rng(47)
RES = 3
Y0, Y1, Z0, Z1 = 100, 106, 100, 106


def put(name, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(os.path.join(d, name), mode, **({} if mode == "wb" else {"newline": ""})) as f:
        f.write(data)


def design(T, shift):
    t = np.arange(T)
    a = ((t + shift) // 10 % 4 == 1).astype(float)
    b = ((t + shift) // 10 % 4 == 3).astype(float)
    return a, b


def sdm(name, cols, names, constant=True, colors=None):
    T = len(cols[0])
    if constant:
        cols = cols + [np.ones(T)]
        names = names + ["Constant"]
    colors = colors or [(255, 0, 0), (0, 255, 0), (0, 0, 255), (200, 200, 200)][: len(cols)]
    k = len(names) - (1 if constant else 0)
    s = "FileVersion:            1\n\n"
    s += "NrOfPredictors:         %d\n" % len(cols)
    s += "NrOfDataPoints:         %d\n" % T
    s += "IncludesConstant:       %d\n" % (1 if constant else 0)
    s += "FirstConfoundPredictor: %d\n\n" % (k + 1)
    s += "   ".join("%d %d %d" % c for c in colors) + "\n"
    s += " ".join('"%s"' % n for n in names) + "\n"
    for t in range(T):
        s += " ".join("%10.6f" % c[t] for c in cols) + "\n"
    put(name, s)


def rtc(name, cols, names):
    T = len(cols[0])
    s = "FileVersion:     2\nType:            DesignMatrix\nNrOfPredictors:  %i\nNrOfDataPoints:  %i\n\n" % (len(cols), T)
    s += " ".join('"%s"' % n for n in names) + "\n"
    for t in range(T):
        s += " ".join("%8.6f" % c[t] for c in cols) + "\n"
    put(name, s)


def vtc(name, x0, x1, data):
    # data: [z][y][x][t] in the document's axes; the file's Y, Z, X are the document's x, y, z.
    T = data.shape[-1]
    h = struct.pack("<h", 2) + b"run1_a.fmr\0" + b"protocol.prt\0"
    h += struct.pack("<8h", T, RES, x0, x1, Y0, Y1, Z0, Z1)
    h += struct.pack("<hfffhh", 1, 2000.0, 2.5, 1.25, 10, 0)
    put(name, h + np.asarray(np.round(data), dtype="<i2").tobytes())


studies = [("S1_a", 57, 100, 0, 40.0, 10.0), ("S1_b", 60, 120, 5, 55.0, 5.0), ("S2_a", 60, 100, 2, 30.0, 25.0),
           ("S3_a", 60, 100, 7, 20.0, -10.0), ("S4_a", 60, 100, 3, 35.0, 0.0)]
ny = (Y1 - Y0) // RES
nz = (Z1 - Z0) // RES
for name, x0, T, shift, ga, gb in studies:
    nx = (231 - x0) // RES
    a, b = design(T, shift)
    data = np.zeros((nz, ny, nx, T))
    for z in range(nz):
        for y in range(ny):
            for x in range(nx):
                e = (z * ny + y) * nx + x
                base = 800 + 5 * (e % 13)
                noise = np.zeros(T)
                prev = 0.0
                for t in range(T):
                    prev = 0.3 * prev + rng.normal(0, 8)
                    noise[t] = prev
                data[z, y, x] = base * (1 + (ga * (1 + 0.1 * (x % 5)) * a + gb * b) / 1000) + 30 * np.sin(np.arange(T) / T * 3) + noise
    # Common-box voxel x = 2, y = 0, z = 0: first and last values average 150 in S1_a, 90 in S1_b.
    ox = 60 // RES - x0 // RES
    v = data[0, 0, 2 + ox]
    if name == "S1_a":
        v[:] = 150 + rng.normal(0, 2, T)
        v[0] = v[-1] = 150
    elif name == "S1_b":
        v[:] = 90 + rng.normal(0, 2, T)
        v[0] = v[-1] = 90
    # Common-box voxel x = 4, y = 1, z = 1 lies at 33000 (a negative sample) in S2_a.
    if name == "S2_a":
        data[1, 1, 4 + ox] = 33000 + rng.normal(0, 3, T) - 65536
    vtc(name + ".vtc", x0, 231, data)
    sdm(name + ".sdm", [a, b], ["A", "B"])
    if name == "S1_b":
        rtc(name + ".rtc", [a, b], ["A", "B"])
    if name == "S2_a":
        sdm("S2_a_swapped.sdm", [b, a], ["B", "A"], colors=[(0, 255, 0), (255, 0, 0), (0, 0, 255)])
        sdm("S2_a_other.sdm", [a, b], ["A", "C"])
    sdm(name + "_zero.sdm", [a, np.zeros(T), b], ["A", "Z", "B"])
    sdm(name + "_noconst.sdm", [a, b], ["A", "B"], constant=False)

# Mesh time courses of 30 vertices for two studies and a reversed SSM of the second.
V = 30
for name, T, shift in (("M1_a", 100, 0), ("M2_a", 100, 4)):
    a, b = design(T, shift)
    tc = np.array([700 + 3 * v + (20 + v) * a + 10 * b + rng.normal(0, 5, T) for v in range(V)], dtype="<f4")
    h = struct.pack("<iii", 1, V, T) + b"run.vtc\0" + b"run.prt\0" + struct.pack("<ifffiib", 1, 2000.0, 2.5, 1.25, 10, 0, 1)
    put(name + ".mtc", h + tc.tobytes())
    sdm(name + ".sdm", [a, b], ["A", "B"])
put("M2_a.ssm", struct.pack("<hii", 2, V, V) + np.arange(V - 1, -1, -1, dtype="<i4").tobytes())
