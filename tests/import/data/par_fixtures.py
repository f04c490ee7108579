#!/usr/bin/python3
"""Prints, as JSON, what nibabel's parse_PAR_header reads from its PAR test
files (argv[1] is unused), and copies the REC files with numpy references
of images picked by their "index in REC file" column.
"""

import json
import os
import shutil
import sys
import warnings

import numpy as np
from nibabel import parrec

warnings.simplefilter("ignore")
out = sys.argv[1]
data = os.path.join(os.path.dirname(parrec.__file__), "tests", "data")
result = {}
for name in ["DTIv40.PAR", "phantom_fake_v4_1.PAR", "phantom_EPI_asc_CLEAR_2_1.PAR", "DTI.PAR"]:
    with open(os.path.join(data, name)) as f:
        gi, idefs = parrec.parse_PAR_header(f)
    version_line = [l for l in open(os.path.join(data, name), encoding="latin1") if "export tool" in l][0]
    version = {"V4": 4, "V4.1": 41, "V4.2": 42}[version_line.split()[-1]]
    slices = idefs["slice number"]
    dyn = idefs["dynamic scan number"]
    first = np.nonzero((slices == 1) & (dyn == 1))[0][0]
    last = np.nonzero((slices == gi["max_slices"]) & (dyn == 1))[0][0]
    orients = int(gi.get("max_gradient_orient", 0) or 0)
    grad = []
    if gi["diffusion"] == 1 and orients > 1:
        rows = np.nonzero(slices == 1)[0][:orients]
        grad = [list(map(float, idefs["diffusion"][i])) + [float(idefs["diffusion_b_factor"][i])] for i in rows]
    order = 1
    if slices[1] == 1 and dyn[1] == 2:
        order = 2
    result[name] = {
        "path": os.path.join(data, name),
        "version": version,
        "TR": int(np.floor(float(gi["repetition_time"][0]) + 0.5)),
        "slices": int(gi["max_slices"]),
        "dynamics": orients if gi["diffusion"] == 1 and orients > 0 else int(gi["max_dynamics"]),
        "orients": orients,
        "recon": [int(v) for v in idefs["recon resolution"][0]],
        "spacing": [float(v) for v in idefs["pixel spacing"][0]],
        "thickness": float(idefs["slice thickness"][0]),
        "gap": float(idefs["slice gap"][0]),
        "orientation": int(idefs["slice orientation"][0]),
        "pixelSize": int(idefs["image pixel size"][0]),
        "order": order,
        "firstOffcentre": [float(v) for v in idefs["image offcentre"][first]],
        "lastOffcentre": [float(v) for v in idefs["image offcentre"][last]],
        "gradients": grad,
    }

# REC images by their index column.
rec = os.path.join(data, "phantom_EPI_asc_CLEAR_2_1.REC")
shutil.copy(rec, os.path.join(out, "phantom.REC"))
with open(os.path.join(data, "phantom_EPI_asc_CLEAR_2_1.PAR")) as f:
    gi, idefs = parrec.parse_PAR_header(f)
x, y = (int(v) for v in idefs["recon resolution"][0])
images = np.fromfile(rec, "<i2").reshape(-1, y, x)
picked = []
for line in (0, 5, 26):
    index = int(idefs["index in REC file"][line])
    images[index].astype("<i2").tofile(os.path.join(out, "rec_%d.u16" % index))
    picked.append(index)
result["rec"] = {"columns": x, "rows": y, "images": picked, "count": int(images.shape[0])}

# Row and column directions of nibabel's scanner affine, in the project's axes
# (x = RL towards left, y = AP towards posterior, z = FH towards head: nibabel's
# RAS with x and y negated), and the repetition time of the V4.2 variant.
geometry = {}
for name in ["ADC_Map.PAR", "Phantom_EPI_3mm_tra_-30AP_10RL_20FH_SENSE_14_1.PAR",
             "Phantom_EPI_3mm_cor_20APtrans_15RLrot_SENSE_15_1.PAR", "Phantom_EPI_3mm_sag_15AP_SENSE_13_1.PAR",
             "Phantom_EPI_3mm_tra_15FH_SENSE_9_1.PAR", "T1.PAR"]:
    with open(os.path.join(data, name)) as f:
        hdr = parrec.PARRECHeader.from_fileobj(f, permit_truncated=True)
    aff = hdr.get_affine(origin="scanner")
    axes = []
    for k in (0, 1):
        v = aff[:3, k] / np.linalg.norm(aff[:3, k])
        axes.append([float(-v[0]), float(-v[1]), float(v[2])])
    geometry[name] = {"path": os.path.join(data, name), "row": axes[0], "column": axes[1],
                      "angles": [float(a) for a in hdr.general_info["angulation"]]}
result["geometry"] = geometry
with open(os.path.join(data, "variant_v4_2_header.PAR")) as f:
    gi, idefs = parrec.parse_PAR_header(f)
result["variant"] = {"path": os.path.join(data, "variant_v4_2_header.PAR"),
                     "TR": int(np.floor(float(gi["repetition_time"][0]) + 0.5))}
with open(os.path.join(data, "NA.PAR")) as f:
    gi, idefs = parrec.parse_PAR_header(f)
result["survey"] = {"path": os.path.join(data, "NA.PAR"),
                    "orientations": sorted(set(int(v) for v in idefs["slice orientation"]))}
for name in ("phantom_truncated.PAR", "phantom_truncated.REC"):
    shutil.copy(os.path.join(data, name), os.path.join(out, name))
print(json.dumps(result))
