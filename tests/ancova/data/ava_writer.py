# Independent AVA writer: one file per design code into the folder given,
# little-endian, version 2, and a JSON line per file with the fields written.
import json
import os
import struct
import sys

out_dir = sys.argv[1]


def name(s):
    return s.encode("latin-1") + b"\0"


def write(code, data_type, slash="/"):
    a, b, c, G, C, n, V = 2, 3, 2, 2, 2, 5, 7
    f = dict(code=code, dataType=data_type, a=0, b=0, c=0, G=0, C=0, n=n, V=V, flags=[0] * 5,
             within=["", "", ""], between="", levels=[[], [], []], groups=[], covariates=[],
             contrast="", inverse=[], groupMeans=[], withinSS=[])
    lv = lambda k, m: ["L%d%d Größe" % (k, i) for i in range(m)]
    body = struct.pack("<hii", 2, data_type, code)
    if code in (1, 2, 5):
        W = {1: 1, 2: 2, 5: 3}[code]
        counts = [a, b, c][:W]
        f.update(a=a, b=b if W > 1 else 0, c=c if W > 2 else 0)
        body += struct.pack("<%di" % (W + 2), *counts, n, V)
        body += struct.pack("<%di" % W, *range(1, W + 1))
        f["flags"] = list(range(1, W + 1)) + [0] * (5 - W)
        f["within"] = ["Factor %s" % "ABC"[k] for k in range(W)] + [""] * (3 - W)
        body += b"".join(name(x) for x in f["within"][:W])
        f["levels"] = [lv(k, counts[k]) for k in range(W)] + [[]] * (3 - W)
        body += b"".join(name(x) for k in range(W) for x in f["levels"][k])
    elif code in (3, 9):
        W = 1 if code == 3 else 2
        counts = [a, b][:W]
        f.update(G=G, a=a, b=b if W > 1 else 0)
        body += struct.pack("<%di" % (W + 3), G, *counts, n, V)
        body += struct.pack("<%di" % (W + 1), 4, *range(1, W + 1))
        f["flags"] = list(range(1, W + 1)) + [0] * (3 - W) + [4, 0]
        f["between"] = "Group"
        f["within"] = ["Factor %s" % "AB"[k] for k in range(W)] + [""] * (3 - W)
        body += name("Group") + b"".join(name(x) for x in f["within"][:W])
        f["groups"] = ["Patients", "Controls"]
        body += b"".join(name(x) for x in f["groups"])
        f["levels"] = [lv(k, counts[k]) for k in range(W)] + [[]] * (3 - W)
        body += b"".join(name(x) for k in range(W) for x in f["levels"][k])
    elif code == 6:
        f.update(G=G, flags=[0, 0, 0, 4, 0], between="Group", groups=["Patients", "Controls"])
        body += struct.pack("<4i", G, n, V, 4) + name("Group") + name("Patients") + name("Controls")
    elif code in (7, 11):
        f.update(G=G, C=C, flags=[0, 0, 0, 4, 0], between="Group", groups=["Patients", "Controls"],
                 covariates=["Age", "IQ"])
        body += struct.pack("<5i", G, C, n, V, 4)
        gm = [[20.5 + k + g * 0.25 for g in range(G)] for k in range(C)]
        if code == 11:
            p = G + C
            inv = [[1.0 / (1 + i + j) for j in range(p)] for i in range(p)]
            inv = [[struct.unpack("<f", struct.pack("<f", x))[0] for x in r] for r in inv]
            f["inverse"] = inv
            body += b"".join(struct.pack("<f", x) for r in inv for x in r)
            body += b"".join(struct.pack("<f", x) for r in gm for x in r)
        else:
            body += b"".join(struct.pack("<f", x) for r in gm for x in r)
            f["withinSS"] = [12.5, 13.75]
            body += struct.pack("<2f", 12.5, 13.75)
        f["groupMeans"] = gm
        body += name("Group") + name("Patients") + name("Controls") + name("Age") + name("IQ")
    elif code == 4:
        f.update(C=C, V=0, contrast="Faces - Houses", covariates=["Age", "IQ"])
        body += struct.pack("<2i", C, n) + name("Faces - Houses") + name("Age") + name("IQ")
    else:
        f.update(n=0, V=0)
    glm = slash.join(["", "data", "group", "all.glm"])
    studies = [slash.join(["", "data", "s%d_run1.vtc" % i]) for i in range(3)]
    f["glm"] = glm.replace("\\", "/")
    f["studies"] = [s.replace("\\", "/") for s in studies]
    body += name(glm) + struct.pack("<i", len(studies)) + b"".join(name(s) for s in studies)
    if data_type == 2:
        box = [10, 16, 20, 23, 30, 36]   # 2 x 1 x 2 voxels at resolution 3
        f["box"] = box
        f["resolution"] = 3
        body += struct.pack("<h6h", 3, *box)
        nvox = 4
    else:
        f["resolution"] = 3
        f["vertices"] = 3
        body += struct.pack("<hi", 3, 3)
        nvox = 3
    nmaps = {1: a + 2, 2: a * b + 6, 5: a * b * c + 14, 3: G * a + 5, 9: G * a * b + 11, 6: G + 2,
             7: G + 3 * C + 2, 11: G + C + 4, 4: C}.get(code, 1)
    maps = [((m * 7 + v * 3) % 11) * 0.125 - 0.5 for m in range(nmaps) for v in range(nvox)]
    f["maps"] = maps
    body += struct.pack("<%df" % len(maps), *maps)
    path = os.path.join(out_dir, "code%d%s.ava" % (code, "b" if slash != "/" else ""))
    open(path, "wb").write(body)
    f["path"] = path
    print(json.dumps(f))


for code in (1, 2, 5, 3, 9, 6, 7, 11, 4):
    write(code, 2)
write(8, 3)
write(8, 3, "\\")
