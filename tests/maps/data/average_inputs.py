# Independent writer of the averaging inputs from the byte layouts alone.
#   average_inputs.py DIR -> a1..a3.vmr (12x5x3, bare form), a1_v3.vmr (v3 head
#   and a zero trailer), wide.vmr (13x5x3), t1..t3.vtc (4 volumes, Y 10..19,
#   Z 20..26, X 30..37 at 3 -> 3x2x2, values in -900..900), res2.vtc (same box
#   at resolution 2), short.vtc (t1's header, half its data).
#   average_inputs.py --check OUT KIND IN... -> prints the count of values of
#   OUT that differ from floor(mean + 0.5) of the inputs.
import struct
import sys
import numpy as np


def vmr_v1(dims, vox):
    return struct.pack("<3h", *dims) + vox.astype(np.uint8).tobytes()


def read_vmr(path):
    raw = open(path, "rb").read()
    w = struct.unpack("<h", raw[:2])[0]
    if w == 3:   # version word, then dimensions
        dims = struct.unpack("<3h", raw[2:8])
        off = 8
    else:
        dims = struct.unpack("<3h", raw[:6])
        off = 6
    n = dims[0] * dims[1] * dims[2]
    return np.frombuffer(raw[off:off + n], dtype=np.uint8).astype(np.int64)


def zs(s):
    return s.encode("latin-1") + b"\0"


def vtc(V, res, box, data, source="run.fmr"):
    head = struct.pack("<h", 2) + zs(source) + zs("run.prt") + struct.pack("<8h", V, res, *box)
    head += struct.pack("<hfffhh", 1, 2000.0, 2.5, 1.25, 10, 0)
    return head + data.astype("<i2").tobytes()


def vtc_values(path):
    raw = open(path, "rb").read()
    p = 2
    p = raw.index(b"\0", p) + 1
    p = raw.index(b"\0", p) + 1
    V, res, ys, ye, zs_, ze, xs, xe = struct.unpack("<8h", raw[p:p + 16])
    p += 16 + struct.calcsize("<hfffhh")
    n = V * ((ye - ys) // res) * ((ze - zs_) // res) * ((xe - xs) // res)
    return np.frombuffer(raw[p:p + 2 * n], dtype="<i2").astype(np.int64)


if sys.argv[1] == "--check":
    out, kind, inputs = sys.argv[2], sys.argv[3], sys.argv[4:]
    read = read_vmr if kind == "vmr" else vtc_values
    stack = np.stack([read(f) for f in inputs])
    want = np.floor(stack.mean(axis=0) + 0.5).astype(np.int64)
    got = read(out)
    print(int(np.count_nonzero(got != want)) if got.shape == want.shape else -1)
    sys.exit(0)

d = sys.argv[1]
rng = np.random.default_rng(57)
dims = (12, 5, 3)
for i in range(1, 4):
    with open(f"{d}/a{i}.vmr", "wb") as f:
        f.write(vmr_v1(dims, rng.integers(0, 256, 12 * 5 * 3)))
v3 = rng.integers(0, 256, 12 * 5 * 3).astype(np.uint8)
with open(f"{d}/a1_v3.vmr", "wb") as f:
    f.write(struct.pack("<4h", 3, *dims) + v3.tobytes() + struct.pack("<4h", 0, 0, 0, 256))
with open(f"{d}/wide.vmr", "wb") as f:
    f.write(vmr_v1((13, 5, 3), rng.integers(0, 256, 13 * 5 * 3)))

box = (10, 19, 20, 26, 30, 37)
n = 4 * 3 * 2 * 2
for i in range(1, 4):
    with open(f"{d}/t{i}.vtc", "wb") as f:
        f.write(vtc(4, 3, box, rng.integers(-900, 901, n)))
with open(f"{d}/res2.vtc", "wb") as f:
    f.write(vtc(4, 2, box, rng.integers(-900, 901, 4 * 4 * 3 * 3)))
with open(f"{d}/short.vtc", "wb") as f:
    f.write(vtc(4, 3, box, rng.integers(-900, 901, n))[:-n])
