#!/usr/bin/python3
"""Topology of bridge removal outputs, judged independently.

Usage: bridge_removal_reference.py <input.vmr> <bridgeless.vmr> [nonzero]

Reads both VMRs with a small reader of its own (version word, three uint16
dimensions, voxels x fastest, the rest the trailer) and prints one line:
euler(input object) euler(output object) components(output object)
background components(output) header-equal(0/1)
The input object is every non-zero voxel; the output object the voxels 225
(grown) and 245 (added), or with "nonzero" every non-zero voxel. Euler numbers with 6-connected object voxels.
"""
import sys

import numpy as np
from scipy import ndimage
from skimage.measure import euler_number


def read_vmr(path):
    raw = open(path, "rb").read()
    version = int.from_bytes(raw[0:2], "little")
    off = 2 if 2 <= version <= 10 else 0
    dx, dy, dz = (int.from_bytes(raw[off + 2 * i:off + 2 * i + 2], "little") for i in range(3))
    start = off + 6
    n = dx * dy * dz
    vox = np.frombuffer(raw[start:start + n], dtype=np.uint8).reshape(dz, dy, dx)
    return raw[:start], vox, raw[start + n:]


head_in, vin, tail_in = read_vmr(sys.argv[1])
head_out, vout, tail_out = read_vmr(sys.argv[2])
obj_in = vin > 0
obj_out = (vout > 0) if sys.argv[3:] == ["nonzero"] else (vout == 225) | (vout == 245)
_, n_obj = ndimage.label(obj_out)
_, n_bg = ndimage.label(~obj_out, structure=np.ones((3, 3, 3)))
print(euler_number(obj_in, connectivity=1), euler_number(obj_out, connectivity=1), n_obj, n_bg,
      int(head_in == head_out and tail_in == tail_out))
