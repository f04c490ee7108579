#!/usr/bin/python3
"""Independent pieces for the tests of functional data in anatomical space.

  functional_runs.py write DIR KIND C R S V SEED
      writes DIR/run.KIND (fmr or dmr, storage format 3) and its data file
      (run.stc or run.dwi): V volumes of S slices of R rows of C columns,
      int16, random values 200..1000 (DMR: with a gradient table).
  functional_runs.py vtc PATH vtc|vdw [RAW]
      reads a VTC or VDW by its byte layout; prints the header as JSON and
      writes the data block (int16, as stored) to RAW.
  functional_runs.py reference DIR C R S V D0 D1 D2 RES THRESHOLD M00..M23 [RAW]
      the VTC in anatomical space that trilinear sampling (scipy
      map_coordinates, halves rounded away from zero) through the 3 x 4
      matrix M gives: box, completion and cell means in numpy; prints the
      box as JSON and writes the data block (time fastest) to RAW.
"""
import json
import struct
import sys

import numpy as np
from scipy import ndimage


def write(d, kind, C, R, S, V, seed):
    rng = np.random.default_rng(seed)
    data = rng.integers(200, 1001, size=(V, S, R, C)).astype("<i2")
    ext = "stc" if kind == "fmr" else "dwi"
    data.tofile(f"{d}/run.{ext}")
    head = [f"FileVersion: {5 if kind == 'fmr' else 2}", f"NrOfVolumes: {V}", f"NrOfSlices: {S}",
            "NrOfSkippedVolumes: 0", 'Prefix: "run"', "DataStorageFormat: 3", "TR: 2000",
            "InterSliceTime: 100", "TimeResolutionVerified: 1", "TE: 30", "SliceAcquisitionOrder: 0",
            "SliceAcquisitionOrderVerified: 0", f"ResolutionX: {C}", f"ResolutionY: {R}",
            'LoadAMRFile: "<none>"', "ShowAMRFile: 0", "ImageIndex: 0", "LayoutNColumns: 1", "LayoutNRows: 1",
            "LayoutZoomLevel: 1", "SegmentSize: 10", "SegmentOffset: 0"]
    if kind == "fmr":
        head += ["nrOfLinkedProtocols: 1", 'ProtocolFile: "task.prt"']
    else:
        head += ["DisplayVolume: 1", 'ProtocolFile: "<none>"']
    head += ["InplaneResolutionX: 3.5", "InplaneResolutionY: 3.5", "SliceThickness: 3", "SliceGap: 1",
             "VoxelResolutionVerified: 1", "", "PositionInformationFromImageHeaders", "", "PosInfosVerified: 0",
             "CoordinateSystem: 1"]
    for k in ("Slice1CenterX", "Slice1CenterY", "Slice1CenterZ", "SliceNCenterX", "SliceNCenterY",
              "SliceNCenterZ", "RowDirX", "RowDirY", "RowDirZ", "ColDirX", "ColDirY", "ColDirZ"):
        head.append(f"{k}: 0")
    head += [f"NRows: {R}", f"NCols: {C}", "FoVRows: 0", "FoVCols: 0", "SliceThickness: 3", "GapThickness: 1",
             "", "NrOfPastSpatialTransformations: 0", "", "RadiologicalConvention: YES", "",
             'FirstDataSourceFile: "x.dcm"', ""]
    if kind == "dmr":
        head += ["GradientDirectionsVerified: yes", "GradientXDirInterpretation: 2",
                 "GradientYDirInterpretation: 4", "GradientZDirInterpretation: 6", "GradientInformationAvailable: YES"]
        for v in range(V):
            head.append(f"{v % 3 == 0:d} {v % 3 == 1:d} {v % 3 == 2:d} {1000 * (v > 0)}")
    open(f"{d}/run.{kind}", "w").write("\n" + "\n".join(head) + "\n")


class Reader:
    def __init__(self, data):
        self.d, self.p = data, 0

    def take(self, fmt):
        v = struct.unpack_from("<" + fmt, self.d, self.p)
        self.p += struct.calcsize("<" + fmt)
        return v if len(v) > 1 else v[0]

    def zstring(self):
        end = self.d.index(b"\0", self.p)
        s = self.d[self.p:end].decode("latin-1")
        self.p = end + 1
        return s


def vtc(path, kind, raw):
    r = Reader(open(path, "rb").read())
    h = {"version": r.take("h"), "source": r.zstring(), "protocol": r.zstring()}
    box = list(r.take("8h"))
    h["volumes"], h["resolution"], h["box"] = box[0], box[1], box[2:]
    if kind == "vtc":
        h["hemo"] = list(r.take("hfffhh"))
    else:
        h["tr"], h["te"] = r.take("f"), r.take("i")
        h["flags"] = list(r.take("5B"))
        if h["flags"][4]:
            h["gradients"] = [list(r.take("4f")) for _ in range(h["volumes"])]
        h["records"] = []
        for _ in range(r.take("B")):
            rec = {"name": r.zstring(), "type": r.take("B"), "first": r.take("B")}
            if rec["type"] == 1:
                rec["matrix"] = list(r.take("9f"))
            h["records"].append(rec)
    h["headerSize"] = r.p
    h["dataBytes"] = len(r.d) - r.p
    if raw:
        open(raw, "wb").write(r.d[r.p:])
    print(json.dumps(h))


def reference(d, C, R, S, V, dims, res, thr, m, raw):
    data = np.fromfile(f"{d}/run.stc", dtype="<i2").reshape(V, S, R, C).astype(np.float64)
    m = np.array(m, dtype=np.float64).reshape(3, 4)
    k, j, i = np.meshgrid(*[np.arange(n) for n in dims[::-1]], indexing="ij")
    u = np.stack([i - (dims[0] - 1) / 2, j - (dims[1] - 1) / 2, k - (dims[2] - 1) / 2]).reshape(3, -1)
    p = m[:, :3] @ u + m[:, 3:4]
    q = p + np.array([[(C - 1) / 2], [(R - 1) / 2], [(S - 1) / 2]])
    base = np.floor(q)
    inside = np.all((base >= 0) & (base + 1 < np.array([[C], [R], [S]])), axis=0)
    work = []
    for t in range(V):
        v = ndimage.map_coordinates(data[t], [q[2], q[1], q[0]], order=1, mode="nearest")
        v = np.where(inside, np.sign(v) * np.floor(np.abs(v) + 0.5), 0).reshape(dims[::-1])
        work.append(v)   # [k, j, i]
    above = np.argwhere(work[0] > thr)   # rows of (k, j, i)
    box = []
    for axis, col in ((0, 2), (1, 1), (2, 0)):
        lo, hi = above[:, col].min(), above[:, col].max()
        start, end = max(lo, 1), (min(hi + 1, dims[axis] - 3) if hi > 0 else 0)
        # Every whole cell of a grid smaller than 256; 255 - R on the standard grid.
        end = max(0, min(end + res - 1, min(dims[axis], max(dims[axis], 256) - 1 - res)))
        start = max(0, min(start, end))
        end -= (end - start) % res
        box += [int(start), int(end)]
    reach = 1 if res == 3 else 0
    cells = [range(box[2 * a], box[2 * a + 1], res) for a in range(3)]
    out = np.zeros((len(cells[2]), len(cells[1]), len(cells[0]), V), dtype="<i2")
    for t in range(V):
        w = work[t]
        for x, ck in enumerate(cells[2]):
            for z, cj in enumerate(cells[1]):
                for y, ci in enumerate(cells[0]):
                    blk = w[max(ck - reach, 0):ck + reach + 1, max(cj - reach, 0):cj + reach + 1,
                            max(ci - reach, 0):ci + reach + 1]
                    pos = blk[blk > 0]
                    out[x, z, y, t] = (2 * int(pos.sum()) + len(pos)) // (2 * len(pos)) if len(pos) else 0
    if raw:
        out.tofile(raw)
    print(json.dumps({"box": box}))


a = sys.argv
if a[1] == "write":
    write(a[2], a[3], *map(int, a[4:9]))
elif a[1] == "vtc":
    vtc(a[2], a[3], a[4] if len(a) > 4 else None)
else:
    n = list(map(int, a[3:11]))
    reference(a[2], *n[:4], n[4:7], n[7], float(a[11]), list(map(float, a[12:24])), a[24] if len(a) > 24 else None)
