#!/usr/bin/python3
"""ANALYZE 7.5 fixtures and checks with nibabel.

  analyze_fixtures.py <folder>           writes nibabel pairs in both byte
      orders and copies nibabel's big-endian analyze.hdr; prints their
      header fields as JSON.
  analyze_fixtures.py <folder> check <base> ...   loads each of our pairs
      with nibabel and prints one JSON object per pair: endianness, dims,
      pixdim, datatype, glmax, descrip, db_name and the voxels in x-fastest
      order, and what nibabel's default load gives (class, values, zooms,
      axis codes, affine).
"""

import json
import os
import shutil
import sys
import warnings

import numpy as np
import nibabel as nib

warnings.simplefilter("ignore")
out = sys.argv[1]


def fields(h):
    return {
        "endian": h.endianness,
        "dim": [int(v) for v in h["dim"]],
        "pixdim": [float(v) for v in h["pixdim"]],
        "datatype": int(h["datatype"]),
        "bitpix": int(h["bitpix"]),
        "glmax": int(h["glmax"]),
        "descrip": h["descrip"].item().decode("latin1"),
        "db_name": h["db_name"].item().decode("latin1"),
    }


if len(sys.argv) > 2 and sys.argv[2] == "check":
    result = {}
    for base in sys.argv[3:]:
        img = nib.AnalyzeImage.load(base + ".hdr")
        r = fields(img.header)
        r["voxels"] = np.asanyarray(img.dataobj).ravel(order="F").tolist()
        # What nibabel's default load makes of the pair: its class, values
        # (with any scale it finds), voxel size, axes and affine.
        loaded = nib.load(base + ".hdr")
        r["class"] = type(loaded).__name__
        r["values"] = loaded.get_fdata().ravel(order="F").tolist()
        r["zooms"] = [float(v) for v in loaded.header.get_zooms()[:3]]
        r["axes"] = "".join(nib.aff2axcodes(loaded.affine))
        r["affine"] = [float(v) for v in loaded.affine[:3].ravel()]
        # The brightest voxel (a marker) in millimetres as nibabel places it
        # with the orientation file, and as a reader without it places it
        # (ANALYZE's own axes, the volume's centre at the origin).
        data = np.asanyarray(img.dataobj)
        data = data.reshape(data.shape[:3])
        at = np.array(np.unravel_index(int(np.argmax(data)), data.shape), dtype=float)
        r["marker"] = [float(v) for v in nib.affines.apply_affine(loaded.affine, at)]
        r["marker_without_mat"] = [float(v) for v in nib.affines.apply_affine(img.affine, at)]
        r["axes_without_mat"] = "".join(nib.aff2axcodes(img.affine))
        result[os.path.basename(base)] = r
    print(json.dumps(result))
    sys.exit(0)

result = {}
src = os.path.join(os.path.dirname(nib.__file__), "tests", "data", "analyze.hdr")
shutil.copy(src, os.path.join(out, "nib_big_endian.hdr"))
result["nib_big_endian.hdr"] = fields(nib.AnalyzeHeader.from_fileobj(open(src, "rb")))

data = (np.arange(7 * 5 * 3, dtype=np.int16).reshape((7, 5, 3), order="F") * 3 - 20)
for order, name in (("<", "nib_little"), (">", "nib_big")):
    hdr = nib.AnalyzeHeader(endianness=order)
    hdr.set_data_dtype(np.int16)
    hdr.set_data_shape(data.shape)
    hdr.set_zooms((1.5, 2.0, 3.0))
    img = nib.AnalyzeImage(data, None, hdr)
    nib.save(img, os.path.join(out, name + ".img"))
    result[name + ".hdr"] = fields(nib.AnalyzeHeader.from_fileobj(open(os.path.join(out, name + ".hdr"), "rb")))
print(json.dumps(result))
