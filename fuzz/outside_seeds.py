#!/usr/bin/python3
"""Seeds that do not come from the program's own writers, taken when the seeds
are made: real scanner and image files shipped with the installed pydicom and
nibabel packages, the files of the independent writers under tests/ (made in
<fixtures>), the damaged inputs kept as test fixtures, and the multi-file
project inputs built from them.

    outside_seeds.py <seeds folder> <fixtures folder> <source folder>
"""
import glob
import gzip
import os
import re
import shutil
import sys

seeds, fixtures, source = sys.argv[1:4]
SEPARATOR = b"\n==cxzn-file==\n"
MAX_SEED = 1 << 20


def put(target, name, data):
    folder = os.path.join(seeds, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(path):
    opener = gzip.open if path.endswith(".gz") else open
    try:
        with opener(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def package_folder(name):
    try:
        module = __import__(name)
    except ImportError:
        print("no %s: its test files are not seeds" % name)
        return None
    return os.path.dirname(module.__file__)


pydicom = package_folder("pydicom")
nibabel = package_folder("nibabel")

# Scanner files: every small DICOM file of both packages.
dicoms = []
if pydicom:
    dicoms += sorted(glob.glob(os.path.join(pydicom, "data", "test_files", "*.dcm")))
if nibabel:
    dicoms += sorted(glob.glob(os.path.join(nibabel, "nicom", "tests", "data", "*.dcm*")))
for path in dicoms:
    data = read(path)
    if data is None or len(data) > MAX_SEED:
        continue
    name = os.path.basename(path).replace(".gz", "")
    put("dicom_fuzz", "out-" + name, data)
    if len(data) <= 256 * 1024:
        put("mosaic_pos_fuzz", "out-" + name, data)
if nibabel:
    nib_data = os.path.join(nibabel, "tests", "data")
    for path in sorted(glob.glob(os.path.join(nib_data, "*.PAR"))):
        put("philips_par_fuzz", "out-" + os.path.basename(path), read(path))
    for name in ("analyze.hdr", "nifti1.hdr", "nifti2.hdr"):
        data = read(os.path.join(nib_data, name))
        if data:
            put("analyze_fuzz", "out-" + name, data)
    # Creation from a PAR/REC pair as nibabel ships it.
    for stem in ("phantom_EPI_asc_CLEAR_2_1", "phantom_varscale", "phantom_truncated"):
        par, rec = read(os.path.join(nib_data, stem + ".PAR")), read(os.path.join(nib_data, stem + ".REC"))
        if par and rec:
            put("creation_fuzz", "out-" + stem, par + SEPARATOR + rec)
    mosaic = read(os.path.join(nibabel, "nicom", "tests", "data", "ascconv_sample.txt"))
    if mosaic:
        put("mosaic_pos_fuzz", "out-ascconv_sample.txt", mosaic)

# Orientation files as scipy writes them: MATLAB level 5, plain and compressed.
try:
    import io
    import numpy as np
    import scipy.io as sio
    for name, compressed in (("scipy5.mat", False), ("scipy5z.mat", True)):
        buffer = io.BytesIO()
        sio.savemat(buffer, {"mat": np.diag([-2.0, 2.0, 2.0, 1.0]), "M": np.eye(4)}, format="5",
                    do_compression=compressed)
        put("analyze_fuzz", name, buffer.getvalue())
except ImportError:
    pass

# ANALYZE pairs written by nibabel for the tests.
hdr, img = read(os.path.join(fixtures, "analyze_fixtures", "nib_little.hdr")), read(
    os.path.join(fixtures, "analyze_fixtures", "nib_little.img"))
if hdr and img:
    put("creation_fuzz", "nib_little", hdr + SEPARATOR + img)

# The damaged inputs the tests keep, for the readers they once broke.
hostile = os.path.join(source, "tests", "document", "data", "hostile")
for path in sorted(glob.glob(os.path.join(hostile, "*"))):
    name = os.path.basename(path)
    target = {".avg": "avg_fuzz", ".amr": "amr_fuzz", ".tdat": "protocol_imports_fuzz",
              ".rtp": "protocol_imports_fuzz", ".exp": "protocol_imports_fuzz", ".fmr": "project_fuzz"}
    ext = os.path.splitext(name)[1]
    if ext in target:
        put(target[ext], "fixture-" + name, read(path))

# Projects with their companion files, as the independent writers make them,
# once as they are and once with each linked name turned to a pipe, /dev/zero
# or a folder (the entries every project input folder holds).
fmr = read(os.path.join(fixtures, "project_golden", "v5.fmr"))
prt = read(os.path.join(fixtures, "prt_golden", "v1.prt"))
amr = read(os.path.join(fixtures, "amr_golden", "three.amr"))
if fmr and prt and amr:
    fmr = fmr.replace(b'"run five"', b'"run"').replace(b'"<none>"', b'"slices.amr"', 1)
    fmr = re.sub(rb'ProtocolFile:( +)"second.prt"', rb'ProtocolFile:\1"task.prt"', fmr)
    stc = bytes((i * 7) & 0xFF for i in range(7 * 3 * 5 * 4 * 2))
    variants = {
        "as-written": fmr,
        "amr-device": fmr.replace(b'"slices.amr"', b'"zero.amr"'),
        "amr-folder": fmr.replace(b'"slices.amr"', b'"folder.amr"'),
        "prt-pipe": fmr.replace(b'"task.prt"', b'"pipe.prt"'),
        "prt-device": fmr.replace(b'"task.prt"', b'"zero.prt"'),
        "stc-device": fmr.replace(b'"run"', b'"zero"'),
        "stc-folder": fmr.replace(b'"run"', b'"folder"'),
        "format-1": fmr.replace(b"DataStorageFormat:             2", b"DataStorageFormat:             1"),
    }
    for name, text in variants.items():
        put("fmr_project_fuzz", name, SEPARATOR.join([text, stc, prt, amr]))
vtc = read(os.path.join(fixtures, "vtc_golden", "v2.vtc"))
vdw = read(os.path.join(fixtures, "vtc_golden", "grad.vdw"))
if vtc and prt:
    for name, data in (("vtc", vtc), ("vdw", vdw)):
        if not data:
            continue
        put("vtc_project_fuzz", name, data + SEPARATOR + prt)
        for hostile_name in (b"pipe.prt", b"zero.prt"):
            put("vtc_project_fuzz", name + "-" + hostile_name.decode(), data.replace(b"run1.prt", hostile_name)
                + SEPARATOR + prt)
