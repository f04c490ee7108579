#!/usr/bin/python3
"""Scanner files for the creation cases that once gave wrong data or unclear
refusals, made from pydicom's and nibabel's own files, with the values the
project must hold, as JSON.

  scanner_cases.py <folder>

Folders written:
  nospacing_axial/, nospacing_oblique/, nothickness/
        five MR_small slices without Spacing Between Slices, 5 mm apart along
        the slice normal (4 mm thick; the last without Slice Thickness too)
  judged_<form>/, judged_par/
        series forms and a PAR/REC with dcm2niix's NIfTI of each: judged_<form>.nii;
        judged_diffusion/ three volumes (b 0 and 1000), judged_diffusion_<v>.nii
  par_dual/, par_multi/, par_nomag/
        nibabel's T1_dual_echo.PAR and T1_3echo_mag_real_imag_phase.PAR with
        images of 16 x 16 and a REC written here; par_nomag's PAR keeps only
        the non-magnitude images. Expected slices: <name>.expected.u16
  rescaled/
        four 256 x 256 MR_small slices of one real image at slopes 1, 2, 4, 8;
        expected_fmr.i16 and expected_vmr.u16 from pydicom's modality LUT
  scales_<row>/
        three MR_small slices at the row's rescale slopes and intercepts, with
        expected.i16: pydicom's modality LUT values on the one scale that holds
        them all (worked out by hand for each row; checked to be exact here)
  varscale/
        nibabel's phantom_varscale.PAR/REC: 27 scales no one 16-bit scale holds
  float_analyze/
        three float32 ANALYZE volumes of 8 x 8 x 2 written with nibabel;
        expected.i16 holds the slice data (slice after slice, volumes inside)
  mosaic_rescaled/, mosaic_onescale/, mosaic_wide/
        four mosaics of one real image at four rescale scales, with
        expected.u16 from pydicom's modality LUT; two of one scale; two whose
        second lies below the first one's unsigned 16-bit scale
  mosaic_big/
        two big-endian copies (dcmconv +tb) of nibabel's Siemens mosaic with a
        pattern; mosaic_short/ the same series little-endian, the second file
        cut short; mosaic_foreign/ a text file as second volume; mosaic_pixrep/,
        mosaic_highbit/ a second file with Pixel Representation 2, High Bit 16
  unsigned_vmr/, highbit_vmr/
        four MR_small slices stored unsigned above 32767, and as 12 bits with
        the bits above High Bit set; expected.u16 the values pydicom reads
  uid_named/, cross_numbered/, uneven/, uid_functional/
        stacks named by instance UIDs, numbered across two series, and with a
        slice missing, and 3 slices x 2 volumes named by UIDs;
        <name>.expected.u16 the slices in order of place
  sag_left_to_right/, sag_right_to_left/, axial_up/, coronal_back/, sheared/
        five zero slices with one marker voxel, sagittal both ways, axial,
        coronal, and axial slices each further along the rows; the marker's
        and the volume's centre in RAS millimetres
  analyze_pairs/
        radiological (LAS) and neurological (RAS) nibabel pairs with their
        ".mat" and a marker left, anterior and superior of the centre
  multi_frame.dcm, philips_mprage.dcm, rgb.dcm, nan_*.dcm, mosaic_nan.dcm, pixrep_*.dcm, highbit_*.dcm
        a 3-frame 16-bit file, nibabel's multi-frame philips_mprage.dcm,
        pydicom's SC_rgb_small_odd.dcm, and MR_small
        files (and a mosaic) whose geometry holds a value that is no finite number,
        and MR_small files with a Pixel Representation or High Bit no word holds
"""

import copy
import gzip
import io
import json
import os
import re
import shutil
import subprocess
import sys
import warnings

import numpy as np
import pydicom
from pydicom.data import get_testdata_file

warnings.simplefilter("ignore")
import nibabel as nib  # noqa: E402
import nibabel.nicom.dicomwrappers as dw  # noqa: E402
from nibabel import parrec  # noqa: E402

out = sys.argv[1]
result = {}
base = pydicom.dcmread(get_testdata_file("MR_small.dcm"))


def folder(name):
    path = os.path.join(out, name)
    os.makedirs(path, exist_ok=True)
    return path


# --- Slice thickness without Spacing Between Slices --------------------------
def slice_series(name, iop, thickness=True):
    path = folder(name)
    row, col = np.array(iop[:3], float), np.array(iop[3:], float)
    normal = np.cross(row, col)
    ipp0 = np.array([10.5, -20.25, 30.0])
    centres = []
    for i in range(5):
        ds = base.copy()
        assert "SpacingBetweenSlices" not in ds
        ds.ImageOrientationPatient = [float("%.6f" % v) for v in iop]
        ipp = ipp0 + 5.0 * i * normal
        ds.ImagePositionPatient = [float("%.4f" % v) for v in ipp]
        ds.PixelSpacing = [0.75, 0.5]
        if thickness:
            ds.SliceThickness = 4
        else:
            del ds.SliceThickness
        ds.InstanceNumber = i + 1
        ds.save_as(os.path.join(path, "s-%d.dcm" % (i + 1)), write_like_original=False)
        centres.append(ipp.tolist())
    ipps = [np.array(pydicom.dcmread(os.path.join(path, "s-%d.dcm" % (i + 1))).ImagePositionPatient, float)
            for i in range(5)]
    distance = float(abs(np.dot(ipps[1] - ipps[0], normal)))
    # Slice centres: ImagePositionPatient is the centre of the first pixel;
    # the slice centre lies (columns - 1) / 2 column spacings along the row
    # and (rows - 1) / 2 row spacings along the column from it.
    centres = []
    for k in (0, 4):
        ds = pydicom.dcmread(os.path.join(path, "s-%d.dcm" % (k + 1)))
        o = np.array(ds.ImageOrientationPatient, float)
        dy, dx = (float(v) for v in ds.PixelSpacing)
        c = (np.array(ds.ImagePositionPatient, float) + (int(ds.Columns) - 1) / 2.0 * dx * o[:3]
             + (int(ds.Rows) - 1) / 2.0 * dy * o[3:])
        centres.append([float(v) for v in c])
    result[name] = {"distance": distance, "thickness": 4.0 if thickness else distance,
                    "first": centres[0], "last": centres[1]}


c, s = np.cos(np.radians(30)), np.sin(np.radians(30))
slice_series("nospacing_axial", [1, 0, 0, 0, 1, 0])
slice_series("nospacing_oblique", [1, 0, 0, 0, c, s])
slice_series("nothickness", [1, 0, 0, 0, 1, 0], thickness=False)


# --- Stored values and slice order of anatomical stacks ---------------------
# Slices of MR_small 5 mm apart along z; each slice k holds `values[k]`.
def stack_file(path, name, values, z, instance, uid, bits=None):
    ds = copy.deepcopy(base)   # a plain copy shares its elements with base
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.ImagePositionPatient = [-20.0, -30.0, float(z)]
    ds.SliceThickness = 4
    ds.InstanceNumber = instance
    ds.SeriesInstanceUID = uid
    if bits is not None:
        ds.PixelRepresentation, ds.BitsStored, ds.HighBit = bits
    ds.PixelData = values.astype("<u2").tobytes()
    ds.save_as(os.path.join(path, name), write_like_original=False)


mr = base.pixel_array.astype(np.int64)
# Unsigned 16-bit values above 32767 (MR_small x 30) and 12-bit values with
# the four bits above High Bit set (an old overlay plane).
for name, stored, bits in (("unsigned_vmr", lambda k: mr * 30 + k, (0, 16, 15)),
                           ("highbit_vmr", lambda k: mr + k, (0, 12, 11))):
    path = folder(name)
    real = []
    for k in range(4):
        v = stored(k)
        words = v | 0xF000 if name == "highbit_vmr" else v
        stack_file(path, "u-%d.dcm" % (k + 1), words, 5.0 * k, k + 1, "1.2.3.4.%d" % len(name), bits)
        back = pydicom.dcmread(os.path.join(path, "u-%d.dcm" % (k + 1))).pixel_array.astype(np.int64)
        # pydicom gives every bit of the words; the values are the Bits Stored bits of them.
        real.append(back & ((1 << bits[1]) - 1))
        assert np.array_equal(real[-1], v)
    np.stack(real).astype("<u2").tofile(os.path.join(path, "expected.u16"))
    result[name] = {"above32767": int((np.stack(real) > 32767).sum())}

# A series named by instance UIDs as stores name it (24 slices, 2 mm apart,
# the file names in no slice order), one numbered across two series (odd
# numbers the first series, even the second, 12 each), and one whose fourth
# slice is missing.
rng = np.random.default_rng(167)
path = folder("uid_named")
places = []
for k in range(24):
    uid = "1.2.826.0.1.3680043.8.498.%d" % int(rng.integers(10**11, 10**12))
    places.append((2.0 * k, uid))
    stack_file(path, uid + ".dcm", mr + 100 * k, 2.0 * k, k + 1, "1.2.3.24")
names = sorted(os.listdir(path))
files = sorted(names, key=lambda n: float(pydicom.dcmread(os.path.join(path, n)).ImagePositionPatient[2]))
np.stack([pydicom.dcmread(os.path.join(path, n)).pixel_array for n in files]).astype("<u2").tofile(
    os.path.join(out, "uid_named.expected.u16"))
result["uid_named"] = {"first": names[0], "inPlace": sum(1 for a, b in zip(names, files) if a == b)}
path = folder("cross_numbered")
for k in range(24):
    series = k % 2
    stack_file(path, "img-%d.dcm" % (k + 1), mr + 1000 * series + 10 * (k // 2), 3.0 * (k // 2) + 40.0 * series,
               k + 1, "1.2.3.%d" % (100 + series))
np.stack([pydicom.dcmread(os.path.join(path, "img-%d.dcm" % (2 * k + 1))).pixel_array for k in range(12)]).astype(
    "<u2").tofile(os.path.join(out, "cross_numbered.expected.u16"))
# A functional series of 3 slices x 2 volumes named by UIDs; expected.u16
# holds the slice data as a project stores it (slice after slice, volumes
# inside).
path = folder("uid_functional")
images = {}
for v in range(2):
    for k in range(3):
        uid = "1.2.826.0.1.3680043.8.498.%d" % int(rng.integers(10**11, 10**12))
        images[(v, k)] = mr + 100 * k + 1000 * v
        stack_file(path, uid + ".dcm", images[(v, k)], 3.0 * k, 3 * v + k + 1, "1.2.3.25")
np.stack([images[(v, k)] for k in range(3) for v in range(2)]).astype("<u2").tofile(
    os.path.join(path, "expected.u16"))
result["uid_functional"] = {"first": sorted(n for n in os.listdir(path) if n.endswith(".dcm"))[0]}
path = folder("uneven")
for k, z in enumerate((0.0, 2.0, 4.0, 8.0, 10.0, 12.0)):
    stack_file(path, "g-%d.dcm" % (k + 1), mr, z, k + 1, "1.2.3.6")


# Series whose rules one image breaks, each image named by a UID (in no
# order of place): 6 slices 1.5 mm apart, or 3 slices x 3 volumes, with one
# image (the fourth by place) without a usable place, an instance number
# past 32 bits, the middle volume of another series, and a series whose
# Spacing Between Slices (0.5) says another distance than its positions.
# rules_<name>/expected.u16 holds the slices pydicom places (slice after
# slice, volumes inside); "first" the first name.
def rules_series(name, slices, volumes, tweak=lambda ds, v, k: None):
    path = folder("rules_" + name)
    images = {}
    for v in range(volumes):
        for k in range(slices):
            ds = copy.deepcopy(base)
            ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
            ds.ImagePositionPatient = [-20.0, -30.0, 1.5 * k]
            ds.SliceThickness = 0.5
            ds.InstanceNumber = slices * v + k + 1
            ds.SeriesInstanceUID = "1.2.3.40.%d" % len(name)
            images[(v, k)] = mr + 100 * k + 1000 * v
            ds.PixelData = images[(v, k)].astype("<u2").tobytes()
            tweak(ds, v, k)
            uid = "1.2.826.0.1.3680043.8.498.%d" % int(rng.integers(10**11, 10**12))
            ds.save_as(os.path.join(path, uid + ".dcm"), write_like_original=False)
    np.stack([images[(v, k)] for k in range(slices) for v in range(volumes)]).astype("<u2").tofile(
        os.path.join(path, "expected.u16"))
    result["rules_" + name] = {"first": sorted(n for n in os.listdir(path) if n.endswith(".dcm"))[0]}
    return path


def on_fourth(change):
    def tweak(ds, v, k):
        if k == 3:
            change(ds)
    return tweak


def no_position(ds):
    del ds.ImagePositionPatient


def nan_position(ds):
    ds[0x00200032] = pydicom.DataElement(0x00200032, "LO", "-20\\nan\\4.5")


for rule, change in (("no_position", no_position),
                     ("nan_position", nan_position),
                     ("zero_orientation", lambda ds: setattr(ds, "ImageOrientationPatient", [0, 0, 0, 0, 0, 0])),
                     ("parallel_orientation", lambda ds: setattr(ds, "ImageOrientationPatient", [1, 0, 0, 1, 0, 0])),
                     ("instance_2_31", lambda ds: setattr(ds, "InstanceNumber", "2147483648"))):
    path = rules_series(rule, 6, 1, on_fourth(change))
    bad = [n for n in os.listdir(path) if n.endswith(".dcm") and
           (int(pydicom.dcmread(os.path.join(path, n)).InstanceNumber) in (4, 2147483648))]
    result["rules_" + rule]["bad"] = bad[0]
rules_series("spacing_disagrees", 6, 1, lambda ds, v, k: setattr(ds, "SpacingBetweenSlices", 0.5))
rules_series("spacing_disagrees_fmr", 3, 2, lambda ds, v, k: setattr(ds, "SpacingBetweenSlices", 0.5))
path = rules_series("other_series_volume", 3, 3,
                    lambda ds, v, k: setattr(ds, "SeriesInstanceUID", "1.2.3.41") if v == 1 else None)
result["rules_other_series_volume"]["other"] = sorted(
    n for n in os.listdir(path) if n.endswith(".dcm") and pydicom.dcmread(os.path.join(path, n)).SeriesInstanceUID == "1.2.3.41")


# --- Stacks of every orientation with a marker, and ANALYZE pairs -----------
# Five 64 x 64 slices (1 mm pixels, 2 mm apart) of zeros with one marker
# voxel (column 40, row 20, slice 3; slice 1 of the left-to-right stack, on
# the subject's left); its place in RAS millimetres from the headers
# (pydicom) and the volume's centre.
def marker_stack(name, row, col, first, step, marked=3):
    path = folder(name)
    row, col, first, step = (np.array(v, float) for v in (row, col, first, step))
    for k in range(5):
        ds = copy.deepcopy(base)
        ds.ImageOrientationPatient = [float(v) for v in np.concatenate([row, col])]
        ds.ImagePositionPatient = [float(v) for v in first + k * step]
        ds.PixelSpacing = [1.0, 1.0]
        ds.SliceThickness = 2
        ds.SpacingBetweenSlices = 2
        ds.InstanceNumber = k + 1
        ds.SeriesInstanceUID = "1.2.3.7." + str(len(name))
        v = np.zeros((64, 64), np.uint16)
        if k == marked:
            v[20, 40] = 1000
        ds.PixelData = v.astype("<u2").tobytes()
        ds.save_as(os.path.join(path, "m-%d.dcm" % (k + 1)), write_like_original=False)

    def ras(k, r, c):
        ds = pydicom.dcmread(os.path.join(path, "m-%d.dcm" % (k + 1)))
        o = np.array(ds.ImageOrientationPatient, float)
        lps = np.array(ds.ImagePositionPatient, float) + c * o[:3] + r * o[3:]
        return [-lps[0], -lps[1], lps[2]]
    corners = np.array([ras(0, 0, 0), ras(4, 63, 63)])
    result[name] = {"marker": ras(marked, 20, 40), "centre": corners.mean(axis=0).tolist()}


marker_stack("sag_left_to_right", [0, 1, 0], [0, 0, -1], [4, -30, 30], [-2, 0, 0], marked=1)
marker_stack("sag_right_to_left", [0, 1, 0], [0, 0, -1], [-4, -30, 30], [2, 0, 0])
marker_stack("axial_up", [1, 0, 0], [0, 1, 0], [-30, -30, -4], [0, 0, 2])
marker_stack("coronal_back", [1, 0, 0], [0, 0, -1], [-30, -4, 30], [0, 2, 0])
# Sheared: each slice 0.5 mm further along its rows too.
marker_stack("sheared", [1, 0, 0], [0, 1, 0], [-30, -30, -4], [0.5, 0, 2])


# --- Series forms judged by dcm2niix ---------------------------------------
# Five slices with a pattern below 400 and one marker voxel of 1000 (row 20,
# column 30 of the fourth slice), in every form a store or a scanner writes;
# dcm2niix converts each folder, and its NIfTI (the marker series' one where
# the folder holds two) is the judge: judged_<name>.nii.
def judged_stack(name, row, col, first, step, rows=64, cols=64, spacing=(1.0, 1.0), thickness=2.0, tag=None,
                 uid_names=False, second_series=False, gradients=None):
    path = folder("judged_" + name)
    row, col, first, step = (np.array(v, float) for v in (row, col, first, step))
    yy, xx = np.mgrid[0:rows, 0:cols]
    names = []
    for k in range(5 * len(gradients or [None])):
        vol, k = divmod(k, 5)
        ds = copy.deepcopy(base)
        ds.Rows, ds.Columns = rows, cols
        ds.ImageOrientationPatient = [float(v) for v in np.concatenate([row, col])]
        ds.ImagePositionPatient = [float(v) for v in first + k * step]
        ds.PixelSpacing = [float(spacing[0]), float(spacing[1])]
        ds.SliceThickness = thickness
        if tag is not None:
            ds.SpacingBetweenSlices = tag
        ds.InstanceNumber = 5 * vol + k + 1
        ds.SeriesNumber = 7
        ds.SeriesInstanceUID = "1.2.3.8." + str(len(name))
        ds.SOPInstanceUID = "1.2.826.0.1.3680043.8.498.%d" % int(rng.integers(10**11, 10**12))
        v = ((yy * 3 + xx * 5 + 37 * k + 11 * vol) % 400).astype(np.uint16)
        if k == 3:
            v[20, 30] = 1000
        if gradients:
            b, g = gradients[vol]
            ds.AcquisitionNumber = vol + 1
            ds[0x00189087] = pydicom.DataElement(0x00189087, "FD", float(b))   # Diffusion b-value
            ds[0x00189089] = pydicom.DataElement(0x00189089, "FD", [float(x) for x in g])   # gradient orientation
        ds.PixelData = v.astype("<u2").tobytes()
        names.append(ds.SOPInstanceUID + ".dcm" if uid_names else
                     "m-%d.dcm" % (2 * k + 1 if second_series else ds.InstanceNumber))
        ds.save_as(os.path.join(path, names[-1]), write_like_original=False)
        if second_series:
            # Another series' image between each two of these (a survey, 30 mm away).
            ds.SeriesNumber = 8
            ds.SeriesInstanceUID = "1.2.3.9." + str(len(name))
            ds.SOPInstanceUID = ds.SOPInstanceUID + ".1"
            ds.ImagePositionPatient = [float(v) for v in first + k * step + 30.0 * np.cross(row, col)]
            ds.PixelData = (v // 2).astype("<u2").tobytes()
            ds.save_as(os.path.join(path, "m-%d.dcm" % (2 * k + 2)), write_like_original=False)
    out_dir = folder("judged_" + name + "_nii")
    subprocess.run(["dcm2niix", "-b", "n", "-z", "n", "-f", "%s", "-o", out_dir, path], check=True,
                   capture_output=True)
    shutil.move(os.path.join(out_dir, "7.nii"), os.path.join(out, "judged_%s.nii" % name))
    shutil.rmtree(out_dir)
    if gradients:
        # One NIfTI per volume: judged_<name>_<v>.nii.
        whole = nib.load(os.path.join(out, "judged_%s.nii" % name))
        assert whole.shape[3] == len(gradients), whole.shape
        for vol in range(len(gradients)):
            nib.save(whole.slicer[..., vol], os.path.join(out, "judged_%s_%d.nii" % (name, vol)))
    result["judged_" + name] = {"first": sorted(names)[0]}


if shutil.which("dcm2niix"):
    c22, s22 = np.cos(np.radians(22)), np.sin(np.radians(22))
    judged_stack("axial", [1, 0, 0], [0, 1, 0], [-30, -30, -4], [0, 0, 2])
    judged_stack("sagittal", [0, 1, 0], [0, 0, -1], [4, -30, 30], [-2, 0, 0])
    judged_stack("coronal_back", [1, 0, 0], [0, 0, -1], [-30, -4, 30], [0, 2, 0])
    judged_stack("coronal_front", [1, 0, 0], [0, 0, -1], [-30, 4, 30], [0, -2, 0])
    judged_stack("oblique", [c22, s22, 0], [-s22 * c22, c22 * c22, -s22], [-30, -30, -4],
                 2 * np.cross([c22, s22, 0], [-s22 * c22, c22 * c22, -s22]))
    judged_stack("off_centre", [1, 0, 0], [0, 1, 0], [40, -110, 61], [0, 0, 2])
    judged_stack("non_square", [1, 0, 0], [0, 1, 0], [-30, -30, -4], [0, 0, 2], rows=64, cols=48,
                 spacing=(0.9, 1.1))
    judged_stack("odd_non_square", [1, 0, 0], [0, 1, 0], [-30, -30, -4], [0, 0, 2], rows=64, cols=47,
                 spacing=(0.9, 1.1))
    judged_stack("uid_named", [1, 0, 0], [0, 1, 0], [-30, -30, -4], [0, 0, 2], uid_names=True)
    judged_stack("two_series", [1, 0, 0], [0, 1, 0], [-30, -30, -4], [0, 0, 2], second_series=True)
    judged_stack("gap", [1, 0, 0], [0, 1, 0], [-30, -30, -4], [0, 0, 2], thickness=1.5, tag=2.0)
    judged_stack("tag_disagrees", [1, 0, 0], [0, 1, 0], [-30, -30, -4], [0, 0, 2], thickness=0.5, tag=0.5)
    # A diffusion series: a b = 0 volume and two of b = 1000, oblique.
    judged_stack("diffusion", [c22, s22, 0], [-s22 * c22, c22 * c22, -s22], [-30, -30, -4],
                 2 * np.cross([c22, s22, 0], [-s22 * c22, c22 * c22, -s22]),
                 gradients=[(0, (0, 0, 0)), (1000, (1, 0, 0)), (1000, (0, 0.6, 0.8))])

# ANALYZE pairs of 12 x 10 x 8 voxels (2 mm) with a marker about 8 mm left,
# 6 mm anterior and 4 mm superior of the centre, written by nibabel with
# their orientation file: stored radiologically (LAS) and neurologically
# (RAS). marker_index: the marker's voxel in the program's axes (posterior,
# inferior, left) of the volume they make, from the affine.
path = folder("analyze_pairs")
for name, flip in (("radiological", -1.0), ("neurological", 1.0)):
    shape = (12, 10, 8)
    aff = np.diag([2.0 * flip, 2.0, 2.0, 1.0])
    aff[:3, 3] = -aff[:3, :3] @ ((np.array(shape) - 1) / 2.0)
    world = np.array([-8.0, 6.0, 4.0])
    at = np.rint(np.linalg.solve(aff[:3, :3], world - aff[:3, 3])).astype(int)
    d = np.zeros(shape, np.int16)
    d[tuple(at)] = 900
    nib.save(nib.Spm2AnalyzeImage(d, aff), os.path.join(path, name + ".img"))
    back = nib.load(os.path.join(path, name + ".hdr"))
    mm = nib.affines.apply_affine(back.affine, at)
    assert mm[0] < -6 and mm[1] > 4 and mm[2] > 2, mm   # left, anterior, superior
    # Program axes: posterior (-A), inferior (-S), left (-R), each from 0 at its own end.
    ijk = np.array(np.meshgrid(*[np.arange(n) for n in shape], indexing="ij")).reshape(3, -1).T
    ras = nib.affines.apply_affine(back.affine, ijk)
    p = -ras[:, [1, 2, 0]]
    index = ((p - p.min(axis=0)) / 2.0).round().astype(int)
    marker = index[np.ravel_multi_index(tuple(at), shape)]
    result[name] = {"marker_index": [int(v) for v in marker], "dims": [int(v) for v in index.max(axis=0) + 1],
                    "stored_index": [int(v) for v in at]}


# --- PAR/REC in the PAR's own image order --------------------------------------
pardata = os.path.join(os.path.dirname(parrec.__file__), "tests", "data")


def small_par(source, name, keep=lambda fields: True):
    """The PAR with 16 x 16 images (recon resolution column), optionally fewer lines."""
    path = folder(name)
    lines = open(os.path.join(pardata, source), encoding="latin1").read().split("\n")
    kept, index = [], 0
    for line in lines:
        fields = line.split()
        if line.strip() and not line.startswith(("#", ".")) and len(fields) > 20:
            if not keep(fields):
                continue
            fields[9], fields[10] = "16", "16"
            fields[6] = str(index)   # index in REC file
            index += 1
            line = " " + " ".join(fields)
        kept.append(line)
    par = os.path.join(path, name + ".PAR")
    open(par, "w", encoding="latin1").write("\n".join(kept))
    with open(par) as f:
        gi, idefs = parrec.parse_PAR_header(f)
    n = len(idefs)
    rng = np.random.default_rng(11)
    images = rng.integers(1, 3000, size=(n, 16, 16), dtype=np.int16)
    images.astype("<i2").tofile(os.path.join(path, name + ".REC"))
    slices = int(gi["max_slices"])
    want = []
    for s in range(slices):
        hit = [k for k in range(n) if idefs["slice number"][k] == s + 1 and idefs["echo number"][k] == 1
               and idefs["image_type_mr"][k] == 0]
        if hit:
            want.append(images[int(idefs["index in REC file"][hit[0]])])
    entry = {"slices": slices, "images": n}
    if want:
        want = np.stack(want)
        want.astype("<u2").tofile(os.path.join(path, "expected.u16"))
        # nibabel, reading the same files, holds each expected slice in one of its volumes.
        unscaled = np.asarray(nib.load(par).dataobj.get_unscaled())
        unscaled = unscaled.reshape(16, 16, slices, -1)
        entry["nibabel_agrees"] = bool(all(
            any(np.array_equal(unscaled[:, :, s, v].T, want[s]) for v in range(unscaled.shape[3]))
            for s in range(slices)))
    result[name] = entry


small_par("T1_dual_echo.PAR", "par_dual")
small_par("T1_3echo_mag_real_imag_phase.PAR", "par_multi")
small_par("T1_3echo_mag_real_imag_phase.PAR", "par_nomag", keep=lambda f: f[4] != "0")


if shutil.which("dcm2niix"):
    # A PAR/REC judged by dcm2niix: nibabel's transversal off-centre PAR (40
    # slices) with images of 16 x 16 holding a pattern below 400 and one
    # marker of 1000 (row 5, column 11 of slice 21); judged_par.nii its NIfTI.
    path = folder("judged_par")
    source = "Phantom_EPI_3mm_tra_-30AP_10RL_20FH_SENSE_14_1.PAR"
    lines, index = [], 0
    for line in open(os.path.join(pardata, source), encoding="latin1").read().split("\n"):
        fields = line.split()
        if line.strip() and not line.startswith(("#", ".")) and len(fields) > 20:
            fields[9], fields[10] = "16", "16"
            fields[6] = str(index)   # index in REC file
            index += 1
            line = " " + " ".join(fields)
        lines.append(line)
    open(os.path.join(path, "judged_par.PAR"), "w", encoding="latin1").write("\n".join(lines))
    yy, xx = np.mgrid[0:16, 0:16]
    images = np.stack([(yy * 3 + xx * 5 + 7 * k) % 400 + 1 for k in range(index)]).astype("<i2")
    images[20, 5, 11] = 1000
    images.tofile(os.path.join(path, "judged_par.REC"))
    nii = folder("judged_par_nii")
    subprocess.run(["dcm2niix", "-b", "n", "-z", "n", "-f", "judged_par", "-o", nii,
                    os.path.join(path, "judged_par.PAR")], check=True, capture_output=True)
    shutil.move(os.path.join(nii, "judged_par.nii"), os.path.join(out, "judged_par.nii"))
    shutil.rmtree(nii)
    result["judged_par"] = {"slices": index}


# --- Series whose images carry different rescale slopes and intercepts --------
# One real image (MR_small, 256 x 256) stored at slopes 1, 2, 4, 8 and
# intercepts 0, 0, -10, -5; pydicom's modality LUT gives the real values. The
# first slice's scale (slope 1, intercept 0) would clip the values below its
# zero: the series' scale is slope 1, intercept -10 (the lowest), for the FMR
# and the VMR alike (whose representative slice is slope 2's).
from pydicom.pixel_data_handlers.util import apply_modality_lut  # noqa: E402


def on_scale(reals, slope, intercept, kind):
    """pydicom's values as stored values of the scale: each must be exact."""
    stored = (np.asarray(reals, dtype=np.float64) - intercept) / slope
    assert np.array_equal(stored, np.round(stored)), "the scale does not hold every value"
    assert stored.min() >= 0, "the scale clips"
    return np.round(stored).astype(kind)

path = folder("rescaled")
real = np.kron(base.pixel_array.astype(np.int32), np.ones((4, 4), dtype=np.int32))
for i, (m, b) in enumerate([(1.0, 0.0), (2.0, 0.0), (4.0, -10.0), (8.0, -5.0)]):
    ds = base.copy()
    ds.Rows, ds.Columns = 256, 256
    ds.PixelData = np.floor((real - b) / m + 0.5).astype("<i2").tobytes()
    ds.RescaleSlope, ds.RescaleIntercept = m, b
    ds.ImagePositionPatient = [0.0, 0.0, 5.0 * i]
    ds.InstanceNumber = i + 1
    ds.save_as(os.path.join(path, "r-%d.dcm" % (i + 1)), write_like_original=False)
reals, stored = [], []
for i in range(4):
    ds = pydicom.dcmread(os.path.join(path, "r-%d.dcm" % (i + 1)))
    stored.append(ds.pixel_array.astype(np.float64))
    reals.append(apply_modality_lut(ds.pixel_array, ds).astype(np.float64))
reals = np.stack(reals)
on_scale(reals, 1.0, -10.0, "<i2").tofile(os.path.join(path, "expected_fmr.i16"))
on_scale(reals, 1.0, -10.0, "<u2").tofile(os.path.join(path, "expected_vmr.u16"))
result["rescaled"] = {"stored_means": [float(v.mean()) for v in stored],
                      "real_means": [float(v.mean()) for v in reals]}

# MR_small (64 x 64) stored at each row's scales, three slices of one real
# image (the shift row: of one stored image); the series' scale of each row by hand: the first one's where it holds every slice,
# else the coarsest steps of all slopes and intercept distances, the zero at
# the lowest intercept.
scale_rows = {
    "larger_first": ([(4.0, 0.0), (1.0, 0.0), (1.0, 0.0)], (1.0, 0.0)),
    "half_steps": ([(1.5, 0.0), (1.0, 0.0), (1.0, 0.0)], (0.5, 0.0)),
    "two_three": ([(2.0, 0.0), (3.0, 0.0), (3.0, 0.0)], (1.0, 0.0)),
    "shift": ([(1.0, 0.0), (1.0, -1000.0), (1.0, -1000.0)], (1.0, -1000.0)),
    "first_holds": ([(1.0, 0.0), (4.0, 8.0), (2.0, 0.0)], (1.0, 0.0)),
    "none": ([(1.0, 0.0), (0.7071068, 0.0), (1.0, 0.0)], None),
}
result["scales"] = {}
small = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
for name, (scales, series) in scale_rows.items():
    path = folder("scales_" + name)
    reals = []
    for i, (m, b) in enumerate(scales):
        ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
        raw = small.pixel_array.astype(np.float64)
        # The shift row stores the same numbers at both intercepts: real values below the first one's zero.
        ds.PixelData = (raw if name == "shift" else np.floor((raw - b) / m + 0.5)).astype("<i2").tobytes()
        ds.RescaleSlope, ds.RescaleIntercept = m, b
        ds.ImagePositionPatient = [0.0, 0.0, 5.0 * i]
        ds.InstanceNumber = i + 1
        ds.save_as(os.path.join(path, "s-%d.dcm" % (i + 1)), write_like_original=False)
        back = pydicom.dcmread(os.path.join(path, "s-%d.dcm" % (i + 1)))
        reals.append(apply_modality_lut(back.pixel_array, back).astype(np.float64))
    if series is not None:
        stored = on_scale(np.stack(reals), series[0], series[1], "<i2")
        stored.tofile(os.path.join(path, "expected.i16"))
        # What the first slice's scale made of them: values off pydicom's.
        m0, b0 = scales[0]
        first = np.maximum(np.floor((np.stack(reals) - b0) / m0 + 0.5), 0) * m0 + b0
        result["scales"][name] = {"off_on_first": int(np.count_nonzero(first != np.stack(reals)))}

# nibabel's phantom_varscale.PAR/REC: every image at its own scale.
path = folder("varscale")
for ext in (".PAR", ".REC"):
    shutil.copy(os.path.join(pardata, "phantom_varscale" + ext), os.path.join(path, "phantom_varscale" + ext))
vimg = nib.load(os.path.join(path, "phantom_varscale.PAR"))
dv = np.asarray(vimg.dataobj, dtype=np.float64)
idefs = vimg.header.image_defs
k = np.nonzero((idefs["slice number"] == 1) & (idefs["dynamic scan number"] == 1))[0][0]
result["varscale"] = {"slices": int(dv.shape[2]), "volumes": int(dv.shape[3]), "side": int(dv.shape[0]),
                      "scales": int(len(set(zip(idefs["rescale slope"], idefs["rescale intercept"])))),
                      "first_slope": "%g" % float(idefs["rescale slope"][k])}


# Two slices whose scales lie too far apart for one 16-bit scale.
path = folder("rescaled_wide")
for i, (m, b) in enumerate([(0.01, 0.0), (100.0, 0.0)]):
    ds = base.copy()
    ds.RescaleSlope, ds.RescaleIntercept = m, b
    ds.ImagePositionPatient = [0.0, 0.0, 5.0 * i]
    ds.InstanceNumber = i + 1
    ds.save_as(os.path.join(path, "w-%d.dcm" % (i + 1)), write_like_original=False)

# nibabel's NA.PAR, a survey of transversal, sagittal and coronal slices, with a REC of zeros.
path = folder("survey")
shutil.copy(os.path.join(pardata, "NA.PAR"), os.path.join(path, "NA.PAR"))
with open(os.path.join(pardata, "NA.PAR")) as f:
    gi, sdefs = parrec.parse_PAR_header(f)
nbytes = int(sum(int(x) * int(y) * 2 for x, y in sdefs["recon resolution"]))
open(os.path.join(path, "NA.REC"), "wb").write(bytes(nbytes))
result["survey"] = {"slices": int(gi["max_slices"]), "side": int(sdefs["recon resolution"][0][0])}


# --- Float ANALYZE into a functional project ----------------------------------
path = folder("float_analyze")
rng = np.random.default_rng(13)
volumes = []
for v in range(3):
    data = (rng.normal(50.0, 120.0, size=(8, 8, 2)) * (1 + v)).astype(np.float32)
    data[0, 0, 0] = -7.5
    img = nib.AnalyzeImage(data, np.eye(4))
    nib.save(img, os.path.join(path, "vol-%d.img" % (v + 1)))
    raw = np.fromfile(os.path.join(path, "vol-%d.img" % (v + 1)), dtype="<f4")
    volumes.append(raw.reshape(2, 8, 8))   # image after image, rows of 8 values
hi = np.float32(max(float(v.max()) for v in volumes))
scaled = [np.floor((np.maximum(v, np.float32(0)) * np.float32(4096) / hi).astype(np.float64) + 0.5)
          for v in volumes]
expected = np.stack([np.stack([scaled[v][s] for v in range(3)]) for s in range(2)]).astype("<i2")
expected.tofile(os.path.join(path, "expected.i16"))
result["float_analyze"] = {"max": float(hi)}


# --- Mosaics: byte order and damaged series ------------------------------------
src = os.path.join(os.path.dirname(dw.__file__), "tests", "data", "siemens_dwi_0.dcm.gz")
mosaic = pydicom.dcmread(io.BytesIO(gzip.open(src).read()))
rows, cols = int(mosaic.Rows), int(mosaic.Columns)
yy, xx = np.mgrid[0:rows, 0:cols]
pattern = ((yy * 7 + xx * 13) % 3000 + 1).astype("<u2")
mosaic.PixelData = pattern.tobytes()
short = folder("mosaic_short")
for k in (1, 2):
    mosaic.save_as(os.path.join(short, "m-%d.dcm" % k))
raw = open(os.path.join(short, "m-2.dcm"), "rb").read()
open(os.path.join(short, "m-2.dcm"), "wb").write(raw[:len(raw) - 200000])
foreign = folder("mosaic_foreign")
shutil.copy(os.path.join(short, "m-1.dcm"), os.path.join(foreign, "m-1.dcm"))
open(os.path.join(foreign, "m-2.dcm"), "w").write("not a scanner file\n" * 100000)
# Mosaic series whose second file alone gives a Pixel Representation or a High Bit no reader takes.
for name, representation, high in (("mosaic_pixrep", 2, 15), ("mosaic_highbit", 0, 16)):
    bad = folder(name)
    shutil.copy(os.path.join(short, "m-1.dcm"), os.path.join(bad, "m-1.dcm"))
    second = copy.deepcopy(mosaic)
    second.PixelRepresentation, second.HighBit = representation, high
    second.save_as(os.path.join(bad, "m-2.dcm"))

# Mosaics of one real image stored at other rescale slopes and intercepts
# (mosaic_rescaled), a series of one scale (mosaic_onescale) and one whose
# second file's values lie below the first file's scale (mosaic_wide: both
# files store the pattern, the second at intercept -5000).
# expected.u16: pydicom's modality LUT values on the series' scale, as the
# slice data hold them (slice after slice, volumes inside); the tiles of
# 128 x 128 lie 7 to a mosaic row. The scales by hand: slopes 2, 1, 4, 0.5
# and intercepts 10, 0, -6, 3 lie on steps of 0.5 from -6; the wide pair on
# steps of 1 from -5000.
def rescaled_mosaics(name, scales, real):
    path = folder(name)
    files = []
    for k, (m, b) in enumerate(scales):
        ds = mosaic.copy()
        ds.BitsStored, ds.HighBit = 16, 15
        ds.RescaleSlope, ds.RescaleIntercept = m, b
        stored = np.floor((real - b) / m + 0.5) if real is not None else pattern
        ds.PixelData = np.clip(stored, 0, 65535).astype("<u2").tobytes()
        files.append(os.path.join(path, "m-%d.dcm" % (k + 1)))
        ds.save_as(files[-1])
    return path, files


def mosaic_tiles(path, files, slope, intercept):
    luts = [apply_modality_lut(pydicom.dcmread(f).pixel_array, pydicom.dcmread(f)).astype(np.float64) for f in files]
    stored = [on_scale(lut, slope, intercept, np.float64) for lut in luts]
    tiles = np.stack([np.stack([v[(s_ // 7) * 128:(s_ // 7) * 128 + 128, (s_ % 7) * 128:(s_ % 7) * 128 + 128]
                                for v in stored]) for s_ in range(48)])
    assert tiles.min() >= 0 and tiles.max() <= 65535
    tiles.astype("<u2").tofile(os.path.join(path, "expected.u16"))
    return luts, stored


rescaled_real = pattern.astype(np.float64) * 2.0 + 10.0
path, files = rescaled_mosaics("mosaic_rescaled", [(2.0, 10.0), (1.0, 0.0), (4.0, -6.0), (0.5, 3.0)], rescaled_real)
luts, stored = mosaic_tiles(path, files, 0.5, -6.0)
result["mosaic_rescaled"] = {
    "stored_means": [float(pydicom.dcmread(f).pixel_array.mean()) for f in files],
    "real_means": [float(lut.mean()) for lut in luts],
    "tile_differs": int(sum(int(np.any(stored[k] != pydicom.dcmread(files[k]).pixel_array)) for k in range(4)))}
rescaled_mosaics("mosaic_onescale", [(2.0, 10.0), (2.0, 10.0)], rescaled_real)
if shutil.which("dcm2niix"):
    # dcm2niix's NIfTI of the two mosaics of one scale: the judge of the mosaic FMR (judged_mosaic.nii).
    nii = folder("mosaic_onescale_nii")
    subprocess.run(["dcm2niix", "-b", "n", "-z", "n", "-f", "judged_mosaic", "-o", nii, os.path.join(out, "mosaic_onescale")],
                   check=True, capture_output=True)
    shutil.move(os.path.join(nii, "judged_mosaic.nii"), os.path.join(out, "judged_mosaic.nii"))
    shutil.rmtree(nii)
path, files = rescaled_mosaics("mosaic_wide", [(1.0, 0.0), (1.0, -5000.0)], None)
mosaic_tiles(path, files, 1.0, -5000.0)

mosaic[0x00180050] = pydicom.DataElement(0x00180050, "LO", "nan")
mosaic.save_as(os.path.join(out, "mosaic_nan.dcm"))
result["dcmtk"] = shutil.which("dcmconv") is not None
if result["dcmtk"]:
    big = folder("mosaic_big")
    for k in (1, 2):
        subprocess.run(["dcmconv", "+tb", os.path.join(short, "m-1.dcm"), os.path.join(big, "m-%d.dcm" % k)],
                       check=True)
    ds = pydicom.dcmread(os.path.join(big, "m-1.dcm"))
    assert ds.file_meta.TransferSyntaxUID == "1.2.840.10008.1.2.2"
    assert np.array_equal(ds.pixel_array, pattern)


# --- Files the loaders refuse ---------------------------------------------------
multi = base.copy()
multi.NumberOfFrames = 3
multi.PixelData = multi.PixelData * 3
multi.save_as(os.path.join(out, "multi_frame.dcm"), write_like_original=False)
shutil.copy(get_testdata_file("SC_rgb_small_odd.dcm"), os.path.join(out, "rgb.dcm"))
mprage = os.path.join(os.path.dirname(dw.__file__), "tests", "data", "philips_mprage.dcm.gz")
open(os.path.join(out, "philips_mprage.dcm"), "wb").write(gzip.open(mprage).read())


def nan_file(name, tag, value):
    ds = base.copy()
    ds.SpacingBetweenSlices = 5
    ds[tag] = pydicom.DataElement(tag, "LO", value)   # LO keeps any text; the reader takes the text
    ds.save_as(os.path.join(out, name), write_like_original=False)


nan_file("nan_thickness.dcm", 0x00180050, "nan")
nan_file("inf_spacing.dcm", 0x00280030, "inf\\0.5")
nan_file("nan_position.dcm", 0x00200032, "1\\nan\\3")


# Words whose elements no reader can take: a Pixel Representation other than
# 0 and 1, a High Bit past the 16-bit word or below the 12 bits stored.
def bits_file(name, representation, stored, high):
    ds = copy.deepcopy(base)
    ds.PixelRepresentation, ds.BitsStored, ds.HighBit = representation, stored, high
    ds.save_as(os.path.join(out, name), write_like_original=False)


bits_file("pixrep_2.dcm", 2, 16, 15)
bits_file("pixrep_65535.dcm", 65535, 16, 15)
bits_file("highbit_16.dcm", 1, 16, 16)
bits_file("highbit_5.dcm", 0, 12, 5)
print(json.dumps(result))
