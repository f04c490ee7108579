#!/usr/bin/python3
"""Writes a small demo study into the folder given (python3 with numpy, pydicom
and nibabel, as the test command installs them):

  series/vol_0001.dcm ...  a functional run of 60 Siemens mosaic volumes
                           (48 slices of 128 x 128, TR as in nibabel's
                           siemens_dwi_0 file the series is made from; one
                           series, volume v its acquisition and image v), with a
                           4 % signal rise in a blob of slices 20-27 during
                           the "Task" blocks
  blocks.prt               the protocol: Rest and Task blocks of 10 volumes
  anat.vmr                 a 128^3 anatomical phantom: "white matter" 150
                           inside "grey matter" 80 inside a 60 "skull" (only
                           the white matter is 100 or more, the value the
                           border preparation counts as inside)

  python3 scripts/demo_data.py ~/cxzn-demo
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
volumes = 60
series = os.path.join(out, "series")
os.makedirs(series, exist_ok=True)
template = gzip.open(os.path.join(os.path.dirname(dw.__file__), "tests", "data", "siemens_dwi_0.dcm.gz")).read()
tile, grid, slices = 128, 7, 48
rng = np.random.default_rng(1)

y, x = np.mgrid[0:tile, 0:tile]
brain = ((x - 64) / 50.0) ** 2 + ((y - 64) / 58.0) ** 2 <= 1.0
blob = np.exp(-((x - 80) ** 2 + (y - 50) ** 2) / 60.0)
task = [(v // 10) % 2 == 1 for v in range(volumes)]
first = pydicom.dcmread(io.BytesIO(template))
tr = float(first.RepetitionTime) / 1000.0
start = 9 * 3600 + 30 * 60.0
series_uid = pydicom.uid.generate_uid(entropy_srcs=["cxzn demo series"])
for v in range(volumes):
    mosaic = np.zeros((tile * grid, tile * grid), dtype=np.float64)
    for s in range(slices):
        img = np.where(brain, 800.0, 20.0) * (1.0 - 0.3 * abs(s - 24) / 24.0)
        if task[v] and 20 <= s < 28:
            img = img * (1.0 + 0.04 * blob)
        img += rng.normal(0.0, 8.0, img.shape)
        r0, c0 = (s // grid) * tile, (s % grid) * tile
        mosaic[r0:r0 + tile, c0:c0 + tile] = img
    ds = pydicom.dcmread(io.BytesIO(template))
    ds.PixelData = np.clip(mosaic, 0, 4095).astype("<u2").tobytes()
    # What a scanner writes for a functional run: one subject, one series of
    # its own, each volume its own acquisition and image number, time and UID.
    ds.PatientName = "Demo^Subject"
    ds.PatientID = "CXZN_DEMO"
    ds.SeriesNumber = 3
    ds.SeriesDescription = ds.ProtocolName = "ep2d_bold_demo"
    ds.SequenceName = "epfid2d1_128"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "M", "ND", "MOSAIC"]
    ds.SeriesInstanceUID = series_uid
    ds.AcquisitionNumber = v + 1
    ds.InstanceNumber = v + 1
    seconds = start + v * tr
    ds.AcquisitionTime = ds.ContentTime = "%02d%02d%09.6f" % (seconds // 3600, seconds % 3600 // 60, seconds % 60)
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = pydicom.uid.generate_uid(
        entropy_srcs=["cxzn demo", str(v + 1)])
    ds.save_as(os.path.join(series, "vol_%04d.dcm" % (v + 1)))

with open(os.path.join(out, "blocks.prt"), "w", newline="\n") as f:
    f.write("\nFileVersion:        2\n\nResolutionOfTime:   Volumes\n\nExperiment:         Demo\n\n"
            "BackgroundColor:    0 0 0\nTextColor:          255 255 255\nTimeCourseColor:    255 255 255\n"
            "TimeCourseThick:    3\nReferenceFuncColor: 255 255 0\nReferenceFuncThick: 3\n\n"
            "NrOfConditions:  2\n")
    for name, on, colour in (("Rest", False, "170 170 170"), ("Task", True, "255 0 0")):
        starts = [v for v in range(volumes) if v % 10 == 0 and task[v] == on]
        f.write("\n%s\n%d\n" % (name, len(starts)))
        for a in starts:
            f.write("%4d %4d\n" % (a + 1, a + 10))
        f.write("Color: %s\n" % colour)

n = 128
z, y, x = np.mgrid[0:n, 0:n, 0:n]
r = np.sqrt(((x - 64) / 1.0) ** 2 + ((y - 64) / 1.15) ** 2 + ((z - 64) / 0.9) ** 2)
vmr = np.zeros((n, n, n), dtype=np.uint8)
vmr[r < 56] = 60
vmr[r < 50] = 80
vmr[r < 40] = 150
with open(os.path.join(out, "anat.vmr"), "wb") as f:
    f.write(np.array([n, n, n], dtype="<u2").tobytes())
    f.write(vmr.tobytes())
print("demo study written to", out)
