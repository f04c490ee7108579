#!/usr/bin/python3
"""Independent readers of the files the spatial resamplers write, for the tests.

Usage: spatial_files.py vmr|v16|vmp <path> [<voxels out>]
Prints one JSON object with the header fields; the voxel or map data are
written raw (uint8, uint16 or float32) to <voxels out> when given.
"""
import json
import struct
import sys

import numpy as np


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

    def raw(self, n):
        b = self.d[self.p:self.p + n]
        self.p += n
        return b


def vmr(r, out):
    h = {}
    first = r.take("h")
    h["version"] = first if 2 <= first <= 10 else 1
    dims = ([r.take("h")] if h["version"] > 1 else [first]) + [r.take("h"), r.take("h")]
    h["dims"] = dims
    n = dims[0] * dims[1] * dims[2]
    vox = r.raw(n)
    if out:
        open(out, "wb").write(vox)
    if h["version"] >= 3:
        h["offsets"] = [r.take("h") for _ in range(3)]
        h["framing"] = r.take("h")
    if h["version"] >= 2:
        h["posVerified"], h["coordSystem"] = r.take("i"), r.take("i")
        h["position"] = list(r.take("12f"))
        h["nRowsCols"] = list(r.take("2i"))
        h["fov"] = list(r.take("4f"))
        count = r.take("i")
        h["records"] = []
        for _ in range(count):
            name = r.zstring()
            typ = r.take("i")
            applied = r.zstring()
            nv = r.take("i")
            vals = list(r.take("%df" % nv)) if nv > 1 else ([r.take("f")] if nv == 1 else [])
            h["records"].append({"name": name, "type": typ, "appliedTo": applied, "values": vals})
        h["radiological"] = r.take("b")
        h["voxelSizes"] = list(r.take("3f"))
        h["verified"], h["talMm"] = r.take("b"), r.take("b")
        if h["version"] >= 3:
            h["v16Stats"] = list(r.take("3i"))
    h["rest"] = len(r.d) - r.p
    return h


def v16(r, out):
    dims = [r.take("h") for _ in range(3)]
    data = np.frombuffer(r.raw(2 * dims[0] * dims[1] * dims[2]), dtype="<u2")
    if out:
        data.tofile(out)
    return {"dims": dims, "rest": len(r.d) - r.p}


def vmp(r, out):
    h = {"version": r.take("h")}
    n = r.take("i")
    maps = []
    for _ in range(n):
        m = {"type": r.take("i")}
        if m["type"] == 3:
            m["lags"] = list(r.take("4i"))
        m["clusterSize"] = r.take("i")
        m["useCluster"] = r.take("b")
        m["thresholds"] = list(r.take("2f"))
        m["includeAbove"], m["df1"], m["df2"], m["posNeg"], m["fdrVoxels"] = r.take("5i")
        m["colours"] = list(r.take("12B"))
        m["ownColours"] = r.take("b")
        m["lut"] = r.zstring()
        m["transparency"] = r.take("f")
        m["name"] = r.zstring()
        maps.append(m)
    h["maps"] = maps
    h["dims"] = list(r.take("3i"))
    h["box"] = list(r.take("6i"))
    h["resolution"] = r.take("i")
    b = h["box"]
    count = (b[1] - b[0] + 1) * (b[3] - b[2] + 1) * (b[5] - b[4] + 1) * n
    data = np.frombuffer(r.raw(4 * count), dtype="<f4")
    if out:
        data.tofile(out)
    h["rest"] = len(r.d) - r.p
    h["nValues"] = int(data.size)
    return h


kind, path = sys.argv[1], sys.argv[2]
out = sys.argv[3] if len(sys.argv) > 3 else None
reader = Reader(open(path, "rb").read())
print(json.dumps({"vmr": vmr, "v16": v16, "vmp": vmp}[kind](reader, out)))
