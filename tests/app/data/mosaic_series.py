#!/usr/bin/python3
"""Writes a series of Siemens mosaic DICOM files into argv[1]/series: nibabel's
siemens_dwi_0.dcm.gz (896 x 896 holding 48 tiles of 128 x 128) refilled by
pydicom with one pattern per volume, one file per volume (vol_0001.dcm, ...).
Writes argv[1]/expected.stc, the slice data a project of storage format 2
holds (int16; per slice its volumes; rows x columns), cut from the files by
numpy tiling, and prints the tile count.
"""

import gzip
import io
import os
import sys
import warnings

import numpy as np
import pydicom

warnings.simplefilter("ignore")
import nibabel.nicom.dicomwrappers as dw  # noqa: E402

out = sys.argv[1]
volumes = int(sys.argv[2])
series = os.path.join(out, "series")
os.makedirs(series, exist_ok=True)
src = os.path.join(os.path.dirname(dw.__file__), "tests", "data", "siemens_dwi_0.dcm.gz")
template = gzip.open(src).read()
rows = cols = 896
tile = 128
grid = cols // tile
slices = 48
yy, xx = np.mgrid[0:rows, 0:cols]
mosaics = []
for v in range(volumes):
    ds = pydicom.dcmread(io.BytesIO(template))
    pattern = ((yy * 7 + xx * 13 + v * 101) % 3000 + 1).astype("<u2")
    ds.PixelData = pattern.tobytes()
    ds.InstanceNumber = v + 1
    ds.save_as(os.path.join(series, "vol_%04d.dcm" % (v + 1)))
    mosaics.append(pattern)
data = np.zeros((slices, volumes, tile, tile), dtype="<i2")
for s in range(slices):
    r0, c0 = (s // grid) * tile, (s % grid) * tile
    for v in range(volumes):
        data[s, v] = mosaics[v][r0:r0 + tile, c0:c0 + tile]
data.tofile(os.path.join(out, "expected.stc"))
print(slices)
