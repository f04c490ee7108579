"""Writes a surface map file of a given version (1 to 5), byte by byte from the
format's table, with two fixed maps. Usage: smp_writer.py VERSION PATH NV"""
import struct
import sys

version, path, nv = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])

maps = [
    dict(type=1, lags=0, minlag=0, maxlag=0, cc=0, csize=30, check=0, tmin=2.5, tmax=7.5, incl=0,
         df1=12, df2=0, bonf=100, cols=[(1, 2, 3), (4, 5, 6), (7, 8, 9), (10, 11, 12)], own=0,
         lut=b"my.olt", transp=0.5, name=b"first map",
         values=[i * 0.5 - 1.0 for i in range(nv)]),
    dict(type=3, lags=7, minlag=1, maxlag=5, cc=1, csize=40, check=1, tmin=0.3, tmax=0.9, incl=1,
         df1=20, df2=18, bonf=0, cols=[(200, 0, 0), (255, 0, 0), (0, 0, 200), (0, 0, 255)], own=1,
         lut=b"<default>", transp=1.0, name=b"Subject S01: lags",
         values=[(2000.25 if i % 2 == 0 else -3000.5) for i in range(nv)]),
]

out = bytearray()
out += struct.pack("<h", version)
out += struct.pack("<i", nv)
out += struct.pack("<h", len(maps))
if version <= 2:
    out += struct.pack("<hh", 3, 10)
out += b"lh.srf\0"
for m in maps:
    if version >= 3:
        out += struct.pack("<i", m["type"])
        if m["type"] == 3:
            out += struct.pack("<iiii", m["lags"], m["minlag"], m["maxlag"], m["cc"])
    out += struct.pack("<i", m["csize"])
    if version >= 2:
        out += struct.pack("<b", m["check"])
    out += struct.pack("<ff", m["tmin"], m["tmax"])
    if version >= 4:
        out += struct.pack("<i", m["incl"])
    out += struct.pack("<ii", m["df1"], m["df2"])
    if version >= 5:
        out += struct.pack("<i", 3)
    out += struct.pack("<i", m["bonf"])
    if version >= 2:
        for c in m["cols"][:2]:
            out += bytes(c)
    if version >= 4:
        for c in m["cols"][2:]:
            out += bytes(c)
    if version >= 2:
        out += struct.pack("<b", m["own"])
    if version >= 5:
        out += m["lut"] + b"\0"
    if version >= 2:
        out += struct.pack("<f", m["transp"])
    out += m["name"] + b"\0"
    out += struct.pack("<%df" % nv, *m["values"])
with open(path, "wb") as f:
    f.write(out)
