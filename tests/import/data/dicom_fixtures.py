#!/usr/bin/python3
"""Writes the DICOM fixtures of the import tests into argv[1] and prints, as
JSON, what pydicom (or dcmdump for dcmtk-made files) reads from each.

Real scanner files come from pydicom's test data; derived files are made
with dcmtk (dcmconv, dcmodify) where it is installed, and with pydicom.
Pixels are written as raw little-endian uint16 "<name>.u16" after negatives
are set to 0; statistics follow the loader's rule (counter from 1, float32
exact sums, rows >= 0 and values >= threshold counted).
"""

import json
import os
import shutil
import subprocess
import sys

import numpy as np
import pydicom
import pydicom.uid
import warnings
from pydicom.data import get_testdata_file

warnings.simplefilter("ignore")
out = sys.argv[1]
threshold = int(sys.argv[2]) if len(sys.argv) > 2 else 100
have_dcmtk = shutil.which("dcmconv") is not None and shutil.which("dcmodify") is not None
result = {"dcmtk": have_dcmtk, "files": {}}


def path(name):
    return os.path.join(out, name)


def stats(pixels):
    # The loader's formula, not numpy's std: counter from 1, exact sums.
    v = pixels.astype(np.int64).ravel()
    counted = v[v >= threshold]
    n = counted.size + 1.0
    s = float(counted.sum())
    q = float((counted * counted).sum())
    mean = s / n
    return float(np.float32(mean)), float(np.float32(np.sqrt(max(q / n - mean * mean, 0.0)))), q


def centre(ds):
    """Slice centre: ImagePositionPatient is the centre of the first pixel."""
    ipp = np.array([float(np.float32(v)) for v in ds.ImagePositionPatient])
    iop = np.array([float(np.float32(v)) for v in ds.ImageOrientationPatient])
    ps = [float(np.float32(v)) for v in ds.PixelSpacing]
    return list(ipp + 0.5 * (int(ds.Columns) - 1) * ps[1] * iop[:3] + 0.5 * (int(ds.Rows) - 1) * ps[0] * iop[3:])


def text(ds, keyword):
    v = ds.get(keyword)
    return "" if v is None else str(v)


def record(name, ds, with_pixels=True, values=None):
    info = {
        "Rows": int(ds.Rows), "Columns": int(ds.Columns), "BitsAllocated": int(ds.BitsAllocated),
        "RowSpacing": float(ds.PixelSpacing[0]), "ColumnSpacing": float(ds.PixelSpacing[1]),
        "SliceThickness": float(ds.get("SliceThickness", 0) or 0),
        "SpacingBetweenSlices": float(ds.get("SpacingBetweenSlices", 0) or 0),
        "Manufacturer": text(ds, "Manufacturer"), "Modality": text(ds, "Modality"),
        "PatientsName": text(ds, "PatientName"), "SeriesDescription": text(ds, "SeriesDescription"),
        "ImagePositionPatient": [float(v) for v in ds.ImagePositionPatient],
        "SeriesNumber": int(ds.get("SeriesNumber", -1) if ds.get("SeriesNumber") is not None else -1),
        "InstanceNumber": int(ds.get("InstanceNumber", -1) if ds.get("InstanceNumber") is not None else -1),
        "PixelRepresentation": int(ds.get("PixelRepresentation", -1)),
        "BitsStored": int(ds.get("BitsStored", 0)),
        "HighBit": int(ds.get("HighBit", -1)),
        "bigEndian": not ds.is_little_endian,
        "explicit": not ds.is_implicit_VR,
        "centre": centre(ds),
    }
    if "TransferSyntaxUID" not in ds.file_meta:
        ds.file_meta.TransferSyntaxUID = (pydicom.uid.ImplicitVRLittleEndian if ds.is_implicit_VR
                                          else pydicom.uid.ExplicitVRLittleEndian)
    if with_pixels:
        a = (ds.pixel_array if values is None else values).astype(np.int32)
        mean, sd, sumsq = stats(a)
        info.update({"mean": mean, "sd": sd, "sumsq": sumsq, "hadNegative": bool((a < 0).any())})
        np.where(a < 0, 0, a).astype("<u2").tofile(path(name + ".u16"))
    result["files"][name] = info


def copy_real(name, source):
    shutil.copy(get_testdata_file(source), path(name))
    record(name, pydicom.dcmread(path(name)))


copy_real("explicit_le.dcm", "MR_small.dcm")
copy_real("implicit_le.dcm", "MR_small_implicit.dcm")
copy_real("big_endian.dcm", "MR_small_bigendian.dcm")
copy_real("ct_small.dcm", "CT_small.dcm")
copy_real("padded.dcm", "MR_small_padded.dcm")

# Pixel data encoded OB: 16 bits (read as its OW twin) in both byte orders,
# and 8 bits (refused for the bit depth), written with pydicom.
for name, little in (("ob16.dcm", True), ("ob16_big.dcm", False)):
    ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
    a = ds.pixel_array.astype(np.int16)
    a[0, 0] = 4095
    a[1, 2] = -3
    ds.file_meta.TransferSyntaxUID = (pydicom.uid.ExplicitVRLittleEndian if little
                                      else pydicom.uid.ExplicitVRBigEndian)
    ds.PixelData = a.astype("<i2" if little else ">i2").tobytes()
    ds["PixelData"].VR = "OB"
    ds.is_implicit_VR = False
    ds.is_little_endian = little
    ds.save_as(path(name), write_like_original=False)
    back = pydicom.dcmread(path(name))
    assert back["PixelData"].VR == "OB"
    record(name, back)
ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
ds.BitsAllocated = 8
ds.BitsStored = 8
ds.HighBit = 7
ds.PixelRepresentation = 0
ds.PixelData = (np.arange(64 * 64) % 251).astype(np.uint8).tobytes()
ds["PixelData"].VR = "OB"
ds.is_implicit_VR = False
ds.is_little_endian = True
ds.save_as(path("ob8.dcm"), write_like_original=False)
# MR_small x 30 stored unsigned (values above 32767), the same with the
# words' top bit pattern in big-endian order, 12-bit values with the four bits
# above High Bit set (an old overlay plane; pydicom hands back the whole
# words), and signed 12-bit values in words whose high bits are not their sign.
mr = pydicom.dcmread(get_testdata_file("MR_small.dcm")).pixel_array.astype(np.int64)
for name, words, bits, little, values in (
        ("unsigned16.dcm", mr * 30, (0, 16, 15), True, None),
        ("unsigned16_big.dcm", mr * 30, (0, 16, 15), False, None),
        ("highbits12.dcm", mr | 0xF000, (0, 12, 11), True, mr),
        ("signed12.dcm", ((mr - 1000) & 0x0FFF) | 0x3000, (1, 12, 11), True, mr - 1000)):
    ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
    ds.PixelRepresentation, ds.BitsStored, ds.HighBit = bits
    ds.file_meta.TransferSyntaxUID = (pydicom.uid.ExplicitVRLittleEndian if little
                                      else pydicom.uid.ExplicitVRBigEndian)
    ds.is_implicit_VR = False
    ds.is_little_endian = little
    ds.PixelData = words.astype("<u2" if little else ">u2").tobytes()
    ds.save_as(path(name), write_like_original=False)
    back = pydicom.dcmread(path(name))
    if values is None:
        assert back.pixel_array.max() > 32767
    else:
        # What pydicom reads, reduced to the Bits Stored bits (sign-extended when signed).
        v = back.pixel_array.astype(np.int64) & 0x0FFF
        v = np.where((v & 0x800) != 0, v - 0x1000, v) if bits[0] == 1 else v
        assert np.array_equal(v, values)
    record(name, back, values=values)
# 1-bit files of pydicom's test data.
for name in ("liver_1frame.dcm", "liver_expb_1frame.dcm"):
    shutil.copy(get_testdata_file(name), path(name))

# Refused files, copied as they are.
for name, source in [("truncated.dcm", "MR_truncated.dcm"), ("jpeg2000.dcm", "JPEG2000.dcm"),
                     ("rle.dcm", "MR_small_RLE.dcm"), ("eight_bit.dcm", "ExplVR_BigEnd.dcm"),
                     ("odd_aligned.dcm", "no_meta.dcm")]:
    shutil.copy(get_testdata_file(source), path(name))

if have_dcmtk:
    src = get_testdata_file("MR_small.dcm")
    subprocess.run(["dcmconv", "+ti", src, path("dcmtk_implicit.dcm")], check=True)
    subprocess.run(["dcmconv", "+tb", src, path("dcmtk_big.dcm")], check=True)
    subprocess.run(["dcmconv", "-F", src, path("no_preamble.dcm")], check=True)
    subprocess.run(["dcmconv", "-F", "+ti", src, path("no_preamble_implicit.dcm")], check=True)
    shutil.copy(src, path("decoy.dcm"))
    with open(path("decoy.bin"), "wb") as f:
        f.write(b"\xe0\x7f\x10\x00OW\x00\x00\xe0\x7f\x10\x00")
    subprocess.run(["dcmodify", "-nb", "-i", "(0009,0010)=DECOYCREATOR", path("decoy.dcm")], check=True)
    subprocess.run(["dcmodify", "-nb", "-if", "(0009,1001)=" + path("decoy.bin"), path("decoy.dcm")], check=True)
    for name in ["dcmtk_implicit.dcm", "dcmtk_big.dcm", "no_preamble.dcm", "no_preamble_implicit.dcm",
                 "decoy.dcm"]:
        record(name, pydicom.dcmread(path(name), force=True))

# A file cut inside group 0020.
raw = open(get_testdata_file("MR_small.dcm"), "rb").read()
cut = raw.find(b"\x20\x00\x32\x00")
open(path("cut_in_0020.dcm"), "wb").write(raw[:cut + 10])

if have_dcmtk:
    # The decoy puts a pixel-data tag before group 0020, so the cut is met by the walk.
    raw = open(path("decoy.dcm"), "rb").read()
    cut = raw.find(b"\x20\x00\x32\x00")
    open(path("decoy_cut_in_0020.dcm"), "wb").write(raw[:cut + 10])

# A 1024 x 1024 image: its pixel data (2 MiB) are longer than any header
# element may be, and no group past 0028 comes before them.
ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
ds.Rows = ds.Columns = 1024
a = np.random.default_rng(11).integers(-200, 4000, size=(1024, 1024)).astype("<i2")
ds.PixelData = a.tobytes()
ds.save_as(path("large_image.dcm"))
record("large_image.dcm", pydicom.dcmread(path("large_image.dcm")))

# Rows 65535 in a small file: the header reads, the pixels are missing.
ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
ds.Rows = 65535
ds.save_as(path("rows_65535.dcm"))

# A header of five private elements of 1,000,000 bytes before group 0020:
# its walk goes far past the first megabyte of the file (a pixel-data tag in
# a small private element first, for the byte-order scan of the first
# 200,000 bytes); and the same file cut inside the third of them.
ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
ds.add_new(0x00190010, "LO", "BIGHEADER")
ds.add_new(0x00191001, "OB", b"\xe0\x7f\x10\x00OW\x00\x00")
for k in range(5):
    ds.add_new(0x00191010 + k, "OB", bytes([k + 1]) * 1000000)
ds.save_as(path("long_header.dcm"), write_like_original=False)
record("long_header.dcm", pydicom.dcmread(path("long_header.dcm")))
raw = open(path("long_header.dcm"), "rb").read()
open(path("long_header_cut.dcm"), "wb").write(raw[:2500000])

# Description lengths at the field limit.
for n in (50, 60):
    ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
    ds.SeriesDescription = "D" * n
    ds.save_as(path("description_%d.dcm" % n))

# Overlapping slices from two makers.
for maker, name in (("SIEMENS", "overlap_siemens.dcm"), ("ACME", "overlap_other.dcm")):
    ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
    ds.Manufacturer = maker
    ds.SliceThickness = "3.0"
    ds.SpacingBetweenSlices = "2.5"
    ds.save_as(path(name))


def dataset_bytes(instance, fill):
    ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
    ds.InstanceNumber = instance
    del ds[0xFFFCFFFC]   # the data sets follow each other right after their pixel data
    ds.PixelData = (np.arange(64 * 64, dtype="<i2") % 50 + fill).astype("<i2").tobytes()
    tmp = path("tmp.dcm")
    ds.save_as(tmp, write_like_original=False)
    data = open(tmp, "rb").read()
    os.remove(tmp)
    return data[132:]   # meta group and data set, no preamble


# Yokogawa multi-slice files: data sets from byte 1024.
for name, instances in (("three.mri", [3, 1, 2]), ("gap.mri", [3, 1, 2, 5000])):
    with open(path(name), "wb") as f:
        f.write(b"\0" * 1024)
        for k, inst in enumerate(instances):
            f.write(dataset_bytes(inst, 1000 * (k + 1)))
open(path("short.mri"), "wb").write(b"\0" * 1026)

print(json.dumps(result))
