#!/usr/bin/python3
"""ANALYZE and NIfTI-1 pairs written by nibabel and scipy for the pair rows
of the creation table, one folder per row holding pair_0001.hdr / .img (and
the .mat where the row has one), with each row's facts as JSON:

  analyze_pair_cases.py <folder>

Values are int16 from 1 to 3000 (a NIfTI pair: its sform or qform);
"dims": the stored grid; "placed": false where the row must be refused,
with "reason" a word the refusal must hold.

Rows: axial, sagittal, coronal, oblique (22 degrees, off the origin),
offcentre, nonsquare, nonsquare_odd, sheared (SPM-style pairs with nibabel's level 4 .mat);
nifti_sform, nifti_qform; las_nomat (ANALYZE's own axes, no .mat),
orient_coronal (orient field 1); older_export (an export of the program
before its pairs were stored in ANALYZE's axes: its own axes, funused3);
mat_v5, mat_v5z (compressed), mat_M ("M" only), mat_big (over 64 KiB);
damaged .mat files: mat_nan, mat_inf, mat_singular, mat_truncated,
mat_3x3, mat_nomatrix, mat_empty, mat_fifo, mat_folder.
"""

import json
import os
import sys
import warnings

import numpy as np
import scipy.io as sio

warnings.simplefilter("ignore")
import nibabel as nib  # noqa: E402

out = sys.argv[1]
rng = np.random.default_rng(181)
result = {}


def place(name):
    path = os.path.join(out, name)
    os.makedirs(path, exist_ok=True)
    return os.path.join(path, "pair_0001.img")


def values(shape):
    return rng.integers(1, 3001, size=shape).astype(np.int16)


def affine(columns, sizes, offset):
    a = np.eye(4)
    a[:3, :3] = np.array(columns, float).T * np.array(sizes, float)
    a[:3, 3] = offset
    return a


def rotation(axis, degrees):
    axis = np.array(axis, float) / np.linalg.norm(axis)
    t = np.radians(degrees)
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    return np.eye(3) + np.sin(t) * k + (1 - np.cos(t)) * k @ k


def spm_pair(name, shape, aff):
    img = place(name)
    nib.save(nib.Spm2AnalyzeImage(values(shape), aff), img)
    result[name] = {"dims": list(shape), "placed": True}
    return img


# SPM-style pairs: nibabel writes the .mat ("M" and "mat", level 4).
spm_pair("axial", (10, 8, 6), affine(np.diag([-1, 1, 1]), (2, 2, 3), (9, -7, -7.5)))
spm_pair("sagittal", (8, 10, 6), affine([[0, 1, 0], [0, 0, 1], [-1, 0, 0]], (2, 2, 3), (7.5, -7, -9)))
spm_pair("coronal", (10, 6, 8), affine([[1, 0, 0], [0, 0, 1], [0, -1, 0]], (2, 3, 2), (-9, 7.5, -7)))
oblique = np.eye(4)
oblique[:3, :3] = rotation((1, 1, 0), 22) @ np.diag([-1.5, 2.0, 2.5])
oblique[:3, 3] = (40.0, -25.0, 30.0)
spm_pair("oblique", (12, 10, 7), oblique)
spm_pair("offcentre", (10, 8, 6), affine(np.diag([-1, 1, 1]), (2, 2, 3), (48.1, -67.0, 31.5)))
spm_pair("nonsquare", (14, 9, 6), affine(np.diag([-1, 1, 1]), (2.2, 1.7, 3.1), (20, -5, 12)))
# Rows and columns apart by an odd count: the functional project frames the images in a square.
spm_pair("nonsquare_odd", (11, 8, 5), affine(np.diag([-1, 1, 1]), (2.2, 1.7, 3.1), (20, -5, 12)))
# Slices sheared against rows in the plane of anterior and superior (no slice
# stack once turned): its sizes, no scanner position.
spm_pair("sheared", (8, 8, 4), affine([[-1, 0, 0], [0, 1, 0], [0, 0.5, 1]], (2, 2, 3), (5, 5, 5)))

# NIfTI-1 pairs: the sform (nibabel sets the qform too), and the qform alone.
img = place("nifti_sform")
nsag = np.eye(4)
nsag[:3, :3] = rotation((0, 0, 1), 15) @ np.array([[0, 0, -3.0], [2.0, 0, 0], [0, 2.0, 0]])
nsag[:3, 3] = (30.0, -40.0, 10.0)
nib.save(nib.Nifti1Pair(values((10, 8, 6)), nsag), img)
result["nifti_sform"] = {"dims": [10, 8, 6], "placed": True}
img = place("nifti_qform")
pair = nib.Nifti1Pair(values((9, 11, 5)), None)
rigid = np.eye(4)
rigid[:3, :3] = rotation((1, 0, 1), 30) @ np.diag([2.0, 1.5, 3.0])
rigid[:3, 3] = (-12.0, 20.0, 5.0)
pair.header.set_qform(rigid, code=1)
pair.header.set_sform(None, code=0)
nib.save(pair, img)
result["nifti_qform"] = {"dims": [9, 11, 5], "placed": True}
assert not np.allclose(nib.load(img).affine, np.diag([1, 1, 1, 1]))

# Pairs without an orientation file.
img = place("las_nomat")
nib.save(nib.AnalyzeImage(values((10, 8, 6)), np.diag([-2.0, 2.0, 3.0, 1.0])), img)
result["las_nomat"] = {"dims": [10, 8, 6], "placed": True}
img = place("orient_coronal")
hdr = nib.AnalyzeHeader()
hdr.set_data_dtype(np.int16)
hdr.set_data_shape((10, 6, 8))
hdr.set_zooms((2.0, 3.0, 2.0))
hdr["orient"] = b"\x01"
nib.save(nib.AnalyzeImage(values((10, 6, 8)), None, hdr), img)
# Coronal slices: the stored axes to left, superior and anterior about the centre.
result["orient_coronal"] = {"dims": [10, 6, 8], "placed": True,
                            "affine": affine([[-1, 0, 0], [0, 0, 1], [0, 1, 0]], (2, 3, 2),
                                             (9.0, -7.0, -7.5))[:3].ravel().tolist()}
img = place("older_export")
hdr = nib.AnalyzeHeader()
hdr.set_data_dtype(np.int16)
hdr.set_data_shape((10, 8, 6))
hdr.set_zooms((1.0, 1.0, 1.0))
hdr["descrip"] = b"Created by Cerebrix ZN"
hdr["funused3"] = 2000.0
nib.save(nib.AnalyzeImage(values((10, 8, 6)), None, hdr), img)
# Its voxels in the program's axes (posterior, inferior, left) about the centre.
result["older_export"] = {"dims": [10, 8, 6], "placed": True,
                          "affine": affine([[0, -1, 0], [0, 0, -1], [-1, 0, 0]], (1, 1, 1),
                                           (2.5, 4.5, 3.5))[:3].ravel().tolist()}

# The orientation file in other forms: the oblique row's matrix.
mat1 = oblique @ np.array([[1, 0, 0, -1], [0, 1, 0, -1], [0, 0, 1, -1], [0, 0, 0, 1.0]])   # indices from 1


def mat_row(name, write, placed=True, reason=None):
    img = place(name)
    nib.save(nib.AnalyzeImage(values((12, 10, 7)), None), img)   # the header alone
    mat = img[:-4] + ".mat"
    if os.path.lexists(mat):
        os.remove(mat)
    write(mat)
    result[name] = {"dims": [12, 10, 7], "placed": placed}
    if reason:
        result[name]["reason"] = reason


mat_row("mat_v5", lambda p: sio.savemat(p, {"mat": mat1}, format="5"))
mat_row("mat_v5z", lambda p: sio.savemat(p, {"mat": mat1}, format="5", do_compression=True))
mat_row("mat_M", lambda p: sio.savemat(p, {"M": np.diag([-1, 1, 1, 1]) @ mat1}, format="5"))
mat_row("mat_big", lambda p: sio.savemat(p, {"mat": mat1, "extra": rng.normal(size=(100, 100))}, format="4"))
assert os.path.getsize(os.path.join(out, "mat_big", "pair_0001.mat")) > 65536
for name, m, reason in (("mat_nan", np.where(np.eye(4) > 0, np.nan, 0), "finite"),
                        ("mat_inf", mat1 + np.array([[0, np.inf, 0, 0]] + [[0] * 4] * 3), "finite"),
                        ("mat_singular", np.diag([2.0, 0.0, 3.0, 1.0]), "singular"),
                        ("mat_3x3", mat1[:3, :3], "3 x 3"),
                        ("mat_nomatrix", None, "\"mat\" or \"M\"")):
    mat_row(name, lambda p, m=m: sio.savemat(p, {"mat": m} if m is not None else {"other": mat1}, format="4"),
            placed=False, reason=reason)


def truncated(p):
    sio.savemat(p, {"mat": mat1}, format="5")
    data = open(p, "rb").read()
    open(p, "wb").write(data[:len(data) - 40])


mat_row("mat_truncated", truncated, placed=False, reason="ends inside")
mat_row("mat_empty", lambda p: open(p, "wb").close(), placed=False, reason="empty")
mat_row("mat_fifo", os.mkfifo, placed=False, reason="regular file")
mat_row("mat_folder", os.mkdir, placed=False, reason="regular file")
for name in ("mat_v5", "mat_v5z", "mat_M", "mat_big"):
    got = nib.load(os.path.join(out, name, "pair_0001.hdr")).affine
    assert np.allclose(got, oblique), (name, got)
print(json.dumps(result))
