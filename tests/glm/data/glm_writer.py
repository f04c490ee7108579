# Independent writer of GLM result files (versions 1 to 4) for the GLM file
# tests: python3 glm_writer.py <folder>. Prints per file its name, predictor
# count and the sum of its maps.
import os
import struct
import sys

import numpy as np

d = sys.argv[1]


def zstr(s):
    return s.encode("latin-1") + b"\0"


def glm(name, version, dtype, rfx=False, subjects=0, subject_preds=0, T=6, P=4, confounds=1, studies=(),
        per_study=None, sep=0, trans=0, res=2, serial=False, extent=(10, 16, 20, 24, 30, 34), mask_file="",
        preds=None, elements=12, code=None):
    b = struct.pack("<h", version)
    if version >= 2:
        b += struct.pack("<b", code if code is not None else dtype)
    if version >= 3:
        b += struct.pack("<b", 1 if rfx else 0)
    if rfx:
        b += struct.pack("<ii", subjects, subject_preds)
    b += struct.pack("<ii", T, P)
    if version >= 4:
        b += struct.pack("<i", confounds)
    b += struct.pack("<i", len(studies))
    if version >= 4 and len(studies) > 1:
        if per_study is not None:
            b += struct.pack("<i", len(per_study)) + struct.pack("<%di" % len(per_study), *per_study)
        else:
            b += struct.pack("<i", 0)
    b += struct.pack("<bbh", sep, trans, res)
    if version >= 2:
        b += struct.pack("<bff", 1 if serial else 0, 0.25, 0.05)
    if dtype == 0:
        b += struct.pack("<3h", *extent)
    elif dtype == 1:
        b += struct.pack("<6h", *extent)
    else:
        b += struct.pack("<i", extent)
    if version >= 2:
        b += struct.pack("<bi", 1 if mask_file else 0, 77 if mask_file else -1) + zstr(mask_file)
    for st in studies:
        b += struct.pack("<i", st[0]) + zstr(st[1])
        if dtype == 2 and version >= 3:
            b += zstr(st[2])
        b += zstr(st[-1])
    preds = preds or ["P%d" % (p + 1) for p in range(P)]
    for p, n in enumerate(preds):
        b += zstr("Predictor: %d" % (p + 1)) + zstr(n) + struct.pack("<3i", 10 * p, 20 + p, 255 - p)
    if not rfx:
        b += (np.arange(T * P, dtype="<f4") / 8).tobytes()
        if version >= 2:
            b += (np.eye(P, dtype="<f4") * 0.5).tobytes()
    if rfx:
        maps = subjects * subject_preds + 1
    elif version == 1:
        maps = P + 2
    else:
        maps = 2 * P + (4 if serial else 3)
    m = (np.arange(maps * elements, dtype="<f4") % 97) * 0.125 + 1
    b += m.astype("<f4").tobytes()
    with open(os.path.join(d, name), "wb") as f:
        f.write(b)
    print(name, P, maps, float(m.sum()))


one = [(6, "/d/S01_run1.vtc", "/d/S01_run1.sdm")]
glm("vtc4.glm", 4, 1, serial=True, studies=one, mask_file="/masks/cortex.msk",
    preds=["Faces", "Houses", "Tools", "Constant"])
three = [(3, "/d/S0%d_run1.fmr" % i, "/d/S0%d_run1.sdm" % i) for i in (1, 2, 3)]
glm("fmr4.glm", 4, 0, T=9, P=5, confounds=3, studies=three, per_study=[1, 1, 1], sep=1, trans=3,
    extent=(3, 2, 2))
two = [(6, "/d/S0%d_run1.mtc" % i, "/d/S0%d.ssm" % i, "/d/S0%d_run1.sdm" % i) for i in (1, 2)]
glm("mtc4.glm", 4, 2, rfx=True, subjects=2, subject_preds=3, T=12, P=6, confounds=2, studies=two, sep=2,
    trans=1, extent=12, preds=["S01: A", "S01: B", "S01: C", "S02: A", "S02: B", "S02: C"])
glm("vtc3.glm", 3, 1, studies=one + [(6, "C:\\d\\S02_run1.vtc", "C:\\d\\S02_run1.sdm")], T=12, P=5,
    mask_file="C:\\masks\\cortex.msk")
glm("rfx2.glm", 2, 1, code=11, rfx=True, subjects=3, subject_preds=2, T=18, P=6, studies=one * 3, sep=2)
glm("vtc1.glm", 1, 1, studies=one, P=3)
# A header of 2^31 - 1 time points with no predictor (its one study claims them all).
glm("points31.glm", 4, 1, T=2**31 - 1, P=0, studies=[(2**31 - 1, "/d/S01_run1.vtc", "/d/S01_run1.sdm")])
