#!/usr/bin/python3
"""Writes a Siemens mosaic DICOM (nibabel's siemens_dwi_0.dcm.gz, 896 x 896
holding 48 tiles of 128 x 128, pixels refilled with a pattern by pydicom)
into argv[1], a big-endian copy made with dcmconv when dcmtk is there, and
prints as JSON what nibabel reads: the tiles of MosaicWrapper.get_data(),
the protocol values (ascconv), the header geometry and the slice
centres of nibabel's affine.
"""

import gzip
import io
import json
import os
import shutil
import subprocess
import sys
import warnings

import numpy as np
import pydicom
warnings.simplefilter("ignore")
import nibabel.nicom.dicomwrappers as dw  # noqa: E402
from nibabel.nicom import ascconv

warnings.simplefilter("ignore")
out = sys.argv[1]
src = os.path.join(os.path.dirname(dw.__file__), "tests", "data", "siemens_dwi_0.dcm.gz")
ds = pydicom.dcmread(io.BytesIO(gzip.open(src).read()))
rows, cols = int(ds.Rows), int(ds.Columns)
yy, xx = np.mgrid[0:rows, 0:cols]
pattern = ((yy * 7 + xx * 13) % 3000 + 1).astype("<u2")
ds.PixelData = pattern.tobytes()
ds.save_as(os.path.join(out, "mosaic.dcm"))

ds = pydicom.dcmread(os.path.join(out, "mosaic.dcm"))
wrapper = dw.wrapper_from_data(ds)
data = wrapper.get_data()
n = wrapper.n_mosaic
tiles = {}
for k in (0, 1, 7, 20, 47):
    tile = data[..., k]   # rows x columns
    r0, c0 = (k // wrapper.mosaic_size) * 128, (k % wrapper.mosaic_size) * 128
    assert (tile == pattern[r0:r0 + 128, c0:c0 + 128]).all()
    tile.astype("<u2").tofile(os.path.join(out, "tile_%d.u16" % k))
    tiles[str(k)] = True

raw = open(os.path.join(out, "mosaic.dcm"), "rb").read()
text = raw[raw.find(b"### ASCCONV BEGIN"):raw.find(b"### ASCCONV END") + 20].decode("latin1")
prot, _ = ascconv.parse_ascconv(text, '""')
slices = prot["sSliceArray"]["asSlice"]


def centre(k):
    """Slice k's centre as nibabel places the tile: its middle pixel, (128 - 1) / 2 along each side."""
    return [float(v) for v in (wrapper.affine @ [63.5, 63.5, k, 1.0])[:3]]


result = {
    "slices": n,
    "TR": prot["alTR"][0] / 1000.0,
    "TE": prot["alTE"][0] / 1000.0,
    "ucMode": prot["sSliceArray"]["ucMode"],
    "first": centre(0),
    "last": centre(n - 1),
    "pixelSpacing": [float(v) for v in ds.PixelSpacing],
    "sliceThickness": float(ds.SliceThickness),
    "spacing": float(ds.SpacingBetweenSlices),
    "orientation": [float(v) for v in ds.ImageOrientationPatient],
    "tiles": tiles,
    "dcmtk": shutil.which("dcmconv") is not None,
}
if result["dcmtk"]:
    subprocess.run(["dcmconv", "+tb", os.path.join(out, "mosaic.dcm"), os.path.join(out, "mosaic_big.dcm")],
                   check=True)
# A private element of 2 000 000 bytes before the pixel data.
big = pydicom.dcmread(os.path.join(out, "mosaic.dcm"))
big.add_new(0x00191010, "OB", b"\0" * 2000000)
big.save_as(os.path.join(out, "big_private.dcm"))
# A mosaic cut inside its pixel data.
open(os.path.join(out, "cut.dcm"), "wb").write(raw[:len(raw) - 100000])
print(json.dumps(result))
