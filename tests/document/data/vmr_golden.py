# Independent writer of VMR test files from the documented byte layout
# (numpy, little-endian). Run by the VMR tests: vmr_golden.py <folder>.
# Every file's voxels are (7x + 13y + 29z) mod 256.
import sys
import numpy as np

out = sys.argv[1]


def voxels(dx, dy, dz):
    z, y, x = np.meshgrid(np.arange(dz), np.arange(dy), np.arange(dx), indexing="ij")
    return ((7 * x + 13 * y + 29 * z) % 256).astype(np.uint8)


def i16(*v):
    return np.array(v, dtype="<i2").tobytes()


def i32(*v):
    return np.array(v, dtype="<i4").tobytes()


def f32(*v):
    return np.array(v, dtype="<f4").tobytes()


def zstr(s):
    return s.encode("latin-1") + b"\0"


POSITION = (i32(1, 2) + f32(-10.5, 20.25, 30.0, -11.5, 21.25, 31.0, 0.0, 1.0, 0.0, 0.0, 0.0, -1.0)
            + i32(256, 192) + f32(256.0, 192.0, 1.5, 0.25))
TRANSFORMS = (i32(2)
              + zstr("IsoVoxel") + i32(2) + zstr("C:\\data\\run1.vmr") + i32(3) + f32(1.0, -2.5, 3.25)
              + zstr("x" * 300) + i32(5) + zstr("") + i32(0))
PLAIN_TRANSFORMS = (i32(1) + zstr("Shift") + i32(1) + zstr("/d/run.vmr") + i32(2) + f32(0.5, 4.0))
RADIOLOGICAL = bytes([1])
SIZES = f32(1.0, 0.5, 2.0) + bytes([1, 0])
V16 = i32(12, 345, 6789)


def write(name, data):
    with open(f"{out}/{name}", "wb") as f:
        f.write(data)


def block(dx, dy, dz):
    return voxels(dx, dy, dz).tobytes()


write("v3_full.vmr", i16(3, 7, 5, 3) + block(7, 5, 3) + i16(4, -2, 6, 256)
      + POSITION + TRANSFORMS + RADIOLOGICAL + SIZES + V16)
write("v3_plain.vmr", i16(3, 7, 5, 3) + block(7, 5, 3) + i16(0, 0, 0, 256)
      + POSITION + PLAIN_TRANSFORMS + bytes([0]) + SIZES + V16)
write("v3_no_sizes.vmr", i16(3, 7, 5, 3) + block(7, 5, 3) + i16(4, -2, 6, 256)
      + POSITION + TRANSFORMS + RADIOLOGICAL)
write("v2_full.vmr", i16(2, 6, 4, 3) + block(6, 4, 3) + POSITION + TRANSFORMS + RADIOLOGICAL + SIZES + V16)
write("v2_short.vmr", i16(2, 6, 4, 3) + block(6, 4, 3) + POSITION + b"\0\0\0\0")
write("v1_wide.vmr", i16(300, 2, 2) + block(300, 2, 2))
write("v1_small.vmr", i16(12, 3, 2) + block(12, 3, 2))
write("xcorr.vmr", i16(0, 3, 11, 4, 2) + block(11, 4, 2))
# A buffer reader accepts newer versions and reads only their offsets.
write("v4.vmr", i16(4, 7, 5, 3) + block(7, 5, 3) + i16(4, -2, 6, 256))

# Refused files.
write("bad_truncated_voxels.vmr", i16(3, 7, 5, 3) + block(7, 5, 3)[:-10])
write("bad_truncated_trailer.vmr", i16(3, 7, 5, 3) + block(7, 5, 3) + i16(4, -2, 6, 256) + POSITION + TRANSFORMS[:30])
write("bad_version5.vmr", i16(5, 7, 5, 3) + block(7, 5, 3))
write("bad_negative_dim.vmr", i16(-5, 7, 3) + bytes(100))
write("bad_zero_dim.vmr", i16(3, 7, 0, 3) + bytes(100))
write("bad_huge_dims.vmr", i16(3, 32767, 32767, 32767) + bytes(100))
write("bad_transform_count.vmr", i16(3, 7, 5, 3) + block(7, 5, 3) + i16(4, -2, 6, 256) + POSITION
      + i32(1000000) + bytes(64))
write("bad_value_count.vmr", i16(3, 7, 5, 3) + block(7, 5, 3) + i16(4, -2, 6, 256) + POSITION
      + i32(1) + zstr("a") + i32(1) + zstr("b") + i32(-4) + bytes(64))
print("ok")
