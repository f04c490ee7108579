# Writes a functional (FMR) or diffusion (DMR) project with its slice data in
# storage format 1 to 4 after the documented byte layouts, and no linked
# slice images. project_with_data.py <folder> <fmr|dmr> <format>
# Sample (volume v, slice s, row r, column c) = 100 * v + 20 * s + 5 * r + c.
import struct
import sys

import numpy as np

folder, kind, fmt = sys.argv[1], sys.argv[2], int(sys.argv[3])
S, V, R, C = 3, 4, 2, 5
ext = "stc" if kind == "fmr" else "dwi"
prefix = "run-" if fmt == 1 else "run"
v, s, r, c = np.meshgrid(np.arange(V), np.arange(S), np.arange(R), np.arange(C), indexing="ij")
data = (100 * v + 20 * s + 5 * r + c).astype("<i2")   # [v, s, r, c]

if fmt == 1:
    for k in range(S):
        with open(f"{folder}/{prefix}{k + 1}.{ext}", "wb") as f:
            f.write(struct.pack("<hh", R, C) + data[:, k].tobytes())
else:
    order = {2: data.transpose(1, 0, 2, 3), 3: data, 4: data.transpose(1, 2, 3, 0)}[fmt]
    with open(f"{folder}/{prefix}.{ext}", "wb") as f:
        f.write(np.ascontiguousarray(order).tobytes())


def kv(key, value):
    return f"{key:<31}{value}\n"


text = "\n" + kv("FileVersion:", 5 if kind == "fmr" else 2) + kv("NrOfVolumes:", V) + kv("NrOfSlices:", S)
text += kv("NrOfSkippedVolumes:", 0) + kv("Prefix:", f'"{prefix}"') + kv("DataStorageFormat:", fmt)
text += kv("TR:", 2000) + kv("InterSliceTime:", 62.5) + kv("TimeResolutionVerified:", 1) + kv("TE:", 30)
text += kv("SliceAcquisitionOrder:", 0) + kv("SliceAcquisitionOrderVerified:", 0)
text += kv("ResolutionX:", C) + kv("ResolutionY:", R) + kv("LoadAMRFile:", '"missing_anat.amr"') + kv("ShowAMRFile:", 1)
text += kv("ImageIndex:", 0) + kv("LayoutNColumns:", 2) + kv("LayoutNRows:", 2) + kv("LayoutZoomLevel:", 1)
text += kv("SegmentSize:", 10) + kv("SegmentOffset:", 0)
if kind == "fmr":
    text += kv("NrOfLinkedProtocols:", 1) + kv("ProtocolFile:", '"<none>"')
else:
    text += kv("DisplayVolume:", 0) + kv("ProtocolFile:", '"<none>"')
text += kv("InplaneResolutionX:", 3) + kv("InplaneResolutionY:", 3) + kv("SliceThickness:", 3) + kv("SliceGap:", 0)
text += kv("VoxelResolutionVerified:", 0)
text += "\n\nPositionInformationFromImageHeaders\n\n"
for key in ("PosInfosVerified:", "CoordinateSystem:", "Slice1CenterX:", "Slice1CenterY:", "Slice1CenterZ:",
            "SliceNCenterX:", "SliceNCenterY:", "SliceNCenterZ:", "RowDirX:", "RowDirY:", "RowDirZ:", "ColDirX:",
            "ColDirY:", "ColDirZ:", "NRows:", "NCols:", "FoVRows:", "FoVCols:", "SliceThickness:", "GapThickness:"):
    text += f"{key:<18}0\n"
text += "\n\nNrOfPastSpatialTransformations: 0\n\n\nRadiologicalConvention: YES\n\n\nFirstDataSourceFile: \"x.dcm\"\n"
if kind == "dmr":
    text += "\nGradientDirectionsVerified:   NO\nGradientXDirInterpretation:   1\nGradientYDirInterpretation:   3\n"
    text += "GradientZDirInterpretation:   5\nGradientInformationAvailable: NO\n"
with open(f"{folder}/run.{kind}", "w", encoding="latin-1") as f:
    f.write(text)
