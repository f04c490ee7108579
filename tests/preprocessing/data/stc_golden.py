# Independent writer and checker of slice data files in the four storage
# formats, from the byte layouts alone (numpy, little-endian int16).
#   stc_golden.py write DIR R C S V         -> g1_<n>.stc, g2.stc, g3.stc, g4.stc (same data)
#   stc_golden.py check FORMAT BASE EXT R C S V   -> prints "ok" when the files hold the pattern
import sys
import numpy as np


def pattern(R, C, S, V):
    v, s, r, c = np.meshgrid(np.arange(V), np.arange(S), np.arange(R), np.arange(C), indexing="ij")
    return ((v * 7 + s * 131 + r * 17 + c * 3) % 2000 - 1000).astype("<i2")   # [v, s, r, c]


def write(d, R, C, S, V):
    a = pattern(R, C, S, V)
    for s in range(S):
        with open(f"{d}/g1_{s + 1}.stc", "wb") as f:
            np.array([R, C], "<i2").tofile(f)
            a[:, s].tofile(f)
    a.transpose(1, 0, 2, 3).tofile(f"{d}/g2.stc")     # slice-major
    a.tofile(f"{d}/g3.stc")                          # volume-major
    a.transpose(1, 2, 3, 0).tofile(f"{d}/g4.stc")     # voxel-major: time fastest


def check(fmt, base, ext, R, C, S, V):
    a = pattern(R, C, S, V)
    if fmt == 1:
        for s in range(S):
            raw = np.fromfile(f"{base}{s + 1}.{ext}", "<i2")
            assert raw.size == 2 + V * R * C, "slice file size"
            assert raw[0] == R and raw[1] == C, "slice file header"
            assert np.array_equal(raw[2:].reshape(V, R, C), a[:, s]), f"slice {s + 1}"
    else:
        raw = np.fromfile(f"{base}.{ext}", "<i2")
        assert raw.size == V * S * R * C, "data file size"
        if fmt == 2:
            got = raw.reshape(S, V, R, C).transpose(1, 0, 2, 3)
        elif fmt == 3:
            got = raw.reshape(V, S, R, C)
        else:
            got = raw.reshape(S, R, C, V).transpose(3, 0, 1, 2)
        assert np.array_equal(got, a), f"format {fmt} values"
    print("ok")


if sys.argv[1] == "write":
    write(sys.argv[2], *map(int, sys.argv[3:7]))
else:
    check(int(sys.argv[2]), sys.argv[3], sys.argv[4], *map(int, sys.argv[5:9]))
