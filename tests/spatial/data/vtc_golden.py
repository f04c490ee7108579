# Independent writer of VTC and VDW files from the byte layout alone.
#   vtc_golden.py DIR -> v2.vtc, v1.vtc, grad.vdw, plain.vdw
# Box: Y 10..19, Z 20..26, X 30..34 at resolution 3 (dims 3, 2, 1 after
# truncation: Y 9/3=3, Z 6/3=2, X 4/3=1), 4 volumes; value of (t, y, z, x)
# = 1000*x + 100*z + 10*y + t - 50, stored time fastest.
import struct
import sys
import numpy as np

d = sys.argv[1]
V, dimY, dimZ, dimX = 4, 3, 2, 1
t, y, z, x = np.meshgrid(np.arange(V), np.arange(dimY), np.arange(dimZ), np.arange(dimX), indexing="ij")
values = (1000 * x + 100 * z + 10 * y + t - 50).astype("<i2")     # [t, y, z, x]
block = values.transpose(3, 2, 1, 0).tobytes()                    # x slowest, then z, y, t fastest


def zs(s):
    return s.encode("latin-1") + b"\0"


box = struct.pack("<8h", V, 3, 10, 19, 20, 26, 30, 34)
with open(f"{d}/v2.vtc", "wb") as f:
    f.write(struct.pack("<h", 2) + zs("run1.fmr") + zs("run1.prt") + box)
    f.write(struct.pack("<hfffhh", 2, 2000.0, 3.5, 1.75, 12, 3) + block)
with open(f"{d}/v1.vtc", "wb") as f:
    f.write(struct.pack("<h", 1) + zs("old.fmr") + box + block)

grads = [(1.0, 0.0, 0.0, 0.0), (0.0, 1.0, 0.0, 1000.0), (0.0, 0.0, 1.0, 1000.0), (0.6, 0.8, 0.0, 2000.5)]
with open(f"{d}/grad.vdw", "wb") as f:
    f.write(struct.pack("<h", 1) + zs("dti.dmr") + zs("<none>") + box)
    f.write(struct.pack("<fiBBBBB", 8000.0, 90, 1, 2, 4, 6, 1))
    for g in grads:
        f.write(struct.pack("<4f", *g))
    f.write(struct.pack("<B", 2))
    f.write(zs("From Scanner Space to Scanned 3D Space (DICOM)") + struct.pack("<BB", 1, 0))
    f.write(struct.pack("<9f", 0, 1, 0, 0, 0, -1, -1, 0, 0))
    f.write(zs("From Scanned 3D Space to AC-PC Space") + struct.pack("<BB", 1, 9))
    f.write(struct.pack("<9f", 1, 0, 0, 0, 0.5, 0.25, 0, -0.25, 0.5))
    f.write(block)
with open(f"{d}/plain.vdw", "wb") as f:
    f.write(struct.pack("<h", 1) + zs("dti.dmr") + zs("<none>") + box)
    f.write(struct.pack("<fiBBBBB", 8000.0, 90, 0, 1, 3, 5, 0))
    f.write(struct.pack("<B", 0))
    f.write(block)
