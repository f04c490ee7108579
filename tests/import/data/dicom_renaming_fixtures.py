#!/usr/bin/python3
"""Fills argv[1] with pydicom's test files (every byte order and value
representation) under meaningless names, each given its own series,
acquisition and instance numbers, plus files the renamer must leave as they
are. With "check" as argv[2] it instead reads every file of the folder with
pydicom and prints, as JSON, the files whose name does not follow from their
own numbers."""

import json
import os
import random
import sys
import warnings

import pydicom
from pydicom.data import get_testdata_file

warnings.simplefilter("ignore")
out = sys.argv[1]


def raw_patient(ds):
    # The stored bytes: pydicom would split "A\\B" into two values.
    item = ds.get_item(0x00100010)
    if item is None:
        return ""
    value = item.value
    return value.decode("latin-1") if isinstance(value, bytes) else str(value)


def expected_name(ds, patient):
    name = patient.rstrip(" \0")
    name = "".join("_" if c in "/\\" or ord(c) < 32 or ord(c) == 127 else c for c in name)
    name = name.replace("..", "_")
    return "%s-%04d-%04d-%05d.dcm" % (name, int(ds.SeriesNumber), int(ds.AcquisitionNumber), int(ds.InstanceNumber))


def numbered(ds):
    return all(k in ds and str(ds[k].value).strip() != "" for k in ("SeriesNumber", "AcquisitionNumber", "InstanceNumber"))


if len(sys.argv) > 2 and sys.argv[2] == "check":
    wrong, renamed, kept = [], 0, []
    for name in sorted(os.listdir(out)):
        path = os.path.join(out, name)
        try:
            ds = pydicom.dcmread(path, stop_before_pixels=True, force=True)
            ok = numbered(ds)
        except Exception:
            ok = False
        if not ok:
            kept.append(name)
            continue
        if name != expected_name(ds, raw_patient(ds)):
            wrong.append(name + " != " + expected_name(ds, raw_patient(ds)))
        else:
            renamed += 1
    print(json.dumps({"wrong": wrong, "renamed": renamed, "kept": kept}))
    sys.exit(0)

rng = random.Random(7)
sources = ["MR_small.dcm", "MR_small_bigendian.dcm", "MR_small_implicit.dcm", "MR_small_expb.dcm", "CT_small.dcm",
           "ExplVR_BigEnd.dcm", "MR_small_padded.dcm", "SC_rgb_dcmtk_+eb+cr.dcm"]
patients = ["DOE^JANE", "SMITH/J", "A\\B", "..", "X\x01Y"]
written = {}
series = 1
for round_ in range(3):
    for source in sources:
        ds = pydicom.dcmread(get_testdata_file(source), force=True)
        ds.PatientName = patients[(series - 1) % len(patients)]
        ds.SeriesNumber = series if series != 4 else 12345
        ds.AcquisitionNumber = round_ + 1
        ds.InstanceNumber = 123456 if series == 5 else series * 3
        series += 1
        name = "%016x" % rng.getrandbits(64)
        ds.save_as(os.path.join(out, name), write_like_original=True)
        written[name] = expected_name(ds, patients[(series - 2) % len(patients)])
# Files that keep their names: no instance number, not DICOM, empty.
ds = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
ds.SeriesNumber, ds.AcquisitionNumber = 90, 1
del ds.InstanceNumber
ds.save_as(os.path.join(out, "no_instance"), write_like_original=True)
with open(os.path.join(out, "notes.txt"), "w") as f:
    f.write("not an image\n")
open(os.path.join(out, "empty"), "w").close()
os.mkdir(os.path.join(out, "subfolder"))
print(json.dumps({"renamed": written, "kept": ["empty", "no_instance", "notes.txt"]}))
