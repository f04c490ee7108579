# Independent writer of FMR and DMR test files from the documented keyword
# layouts, one file per version. Run by the project file tests:
# project_golden.py <folder>. Padding differs from the program's on purpose
# (readers split at white space).


def kv(key, value, width=31):
    return f"{key:<{width}}{value}\n"


out = __import__("sys").argv[1]

POSITION = ("\n\nPositionInformationFromImageHeaders\n\n"
            + kv("PosInfosVerified:", 1, 18) + kv("CoordinateSystem:", 2, 18)
            + kv("Slice1CenterX:", -10.5, 18) + kv("Slice1CenterY:", 20.25, 18) + kv("Slice1CenterZ:", 30, 18)
            + kv("SliceNCenterX:", -11.5, 18) + kv("SliceNCenterY:", 21.25, 18) + kv("SliceNCenterZ:", 31, 18)
            + kv("RowDirX:", 0, 18) + kv("RowDirY:", 1, 18) + kv("RowDirZ:", 0, 18)
            + kv("ColDirX:", 0, 18) + kv("ColDirY:", 0, 18) + kv("ColDirZ:", -1, 18)
            + kv("NRows:", 64, 18) + kv("NCols:", 48, 18)
            + kv("FoVRows:", 192, 18) + kv("FoVCols:", 144, 18)
            + kv("SliceThickness:", 3.5, 18) + kv("GapThickness:", 0.5, 18))
TRANSFORMS = ("\n\nNrOfPastSpatialTransformations: 2\n"
              "\nNameOfSpatialTransformation: Motion Correction  \n"
              "TypeOfSpatialTransformation: 3\n"
              "AppliedToFileName:           run1 first.fmr\n"
              "NrOfTransformationValues:    3\n"
              "1.5  -2.25  3e-05\n"
              "\nNameOfSpatialTransformation: Empty\n"
              "TypeOfSpatialTransformation: 1\n"
              "AppliedToFileName:           x.fmr\n"
              "NrOfTransformationValues:    0\n"
              "\n")
RADIOLOGICAL = "\n\nRadiologicalConvention: no\n"
VOXELS = (kv("InplaneResolutionX:", 3.125) + kv("InplaneResolutionY:", 3.25) + kv("SliceThickness:", 4)
          + kv("SliceGap:", 0.5) + kv("VoxelResolutionVerified:", 1))


def head(version, prefix_line, amr_line, te=True, order=True, tr="TR:", ist="InterSliceTime:"):
    s = "\n"
    if version > 1:
        s += kv("FileVersion:", version)
    s += kv("NrOfVolumes:", 7) + kv("NrOfSlices:", 3)
    if version == 1:
        s += kv("Version1A:", 11) + kv("Version1B:", 12)
    else:
        s += kv("NrOfSkippedVolumes:", 2)
    s += prefix_line
    if version >= 5:
        s += kv("DataStorageFormat:", 2)
    s += kv(tr, 2000.5 if tr == "TR:" else "abc") + kv(ist, 62.5 if ist == "InterSliceTime:" else "x")
    if version >= 2:
        s += kv("TimeResolutionVerified:", 1)
    if version >= 5 and te:
        s += kv("TE:", 30.25)
    if version >= 4 and order:
        s += kv("SliceAcquisitionOrder:", 2) + kv("SliceAcquisitionOrderVerified:", 1)
    s += kv("ResolutionX:", 5) + kv("ResolutionY:", 4)
    s += amr_line + kv("ShowAMRFile:", 1) + kv("ImageIndex:", 0)
    s += kv("LayoutNColumns:", 3) + kv("LayoutNRows:", 2) + kv("LayoutZoomLevel:", 2)
    s += kv("SegmentSize:", 12) + kv("SegmentOffset:", 4)
    return s


def write(name, text):
    with open(f"{out}/{name}", "w", encoding="latin-1") as f:
        f.write(text)


# Version 1: no FileVersion, rest-of-line names, the old keywords for TR and inter-slice time.
write("v1.fmr", head(1, kv("Prefix:", "run one-"), kv("LoadAMRFile:", "anat.amr   "), tr="FileType:",
                     ist="Delimiter:")
      + kv("ProtocolVersion:", 2) + kv("ProtocolFile:", "C:/old place/stim.prt"))
write("v2.fmr", head(2, kv("Prefix:", "run2-"), kv("LoadAMRFile:", "<none>"))
      + kv("NrOfConditions:", 4) + VOXELS)
write("v3.fmr", head(3, kv("Prefix:", "run3-"), kv("LoadAMRFile:", "<none>"))
      + kv("ProtocolVersion:", 1) + "NoProtocol\n" + VOXELS + POSITION + TRANSFORMS + RADIOLOGICAL)
write("v4.fmr", head(4, kv("Prefix:", "run4-"), kv("LoadAMRFile:", "<none>"))
      + kv("ProtocolVersion:", 2) + kv("ProtocolFile:", "<none>") + VOXELS + POSITION + TRANSFORMS
      + RADIOLOGICAL + '\n\nFirstDataSourceFile: "scan 0001.dcm"\n')
write("v5.fmr", head(5, kv("Prefix:", '"run five"'), kv("LoadAMRFile:", '"<none>"'))
      + kv("NrOfLinkedProtocols:", 2) + kv("ProtocolFile:", '"<none>"') + kv("ProtocolFile:", '"second.prt"')
      + VOXELS + POSITION + TRANSFORMS + RADIOLOGICAL + '\n\nFirstDataSourceFile: "scan 0001.dcm"\n')
write("v6.fmr", "\n" + kv("FileVersion:", 6) + kv("NrOfVolumes:", 7))
write("bad_first.fmr", "\n" + kv("Volumes:", 7))
write("bad_slices.fmr", "\n" + kv("FileVersion:", 5) + kv("NrOfVolumes:", 7) + kv("Slices:", 3))
write("zero_slices.fmr", head(5, kv("Prefix:", '"p"'), kv("LoadAMRFile:", '"<none>"')).replace(
    kv("NrOfSlices:", 3), kv("NrOfSlices:", 0)))
write("huge_transforms.fmr", head(3, kv("Prefix:", "p"), kv("LoadAMRFile:", "<none>"))
      + kv("ProtocolVersion:", 1) + "NoProtocol\n" + VOXELS
      + POSITION + "\n\nNrOfPastSpatialTransformations: 2000000000\n")
# An older file's unquoted name holding a double quote: no saved copy could hold it.
write("quote_in_name.fmr", head(3, kv("Prefix:", "p"), kv("LoadAMRFile:", '"anat"x.amr'))
      + kv("ProtocolVersion:", 1) + "NoProtocol\n" + VOXELS + POSITION + TRANSFORMS + RADIOLOGICAL)
# Cut off inside the position block.
write("truncated.fmr", (head(3, kv("Prefix:", "p"), kv("LoadAMRFile:", "<none>"))
                        + kv("ProtocolVersion:", 1) + "NoProtocol\n" + VOXELS + POSITION)[:-60])

DMR_TAIL = (VOXELS + POSITION + TRANSFORMS + RADIOLOGICAL + '\n\nFirstDataSourceFile: "dwi 0001.dcm"\n\n')


def dmr_head(version):
    s = "\n" + kv("FileVersion:", version) + kv("NrOfVolumes:", 3) + kv("NrOfSlices:", 2)
    s += kv("NrOfSkippedVolumes:", 0) + kv("Prefix:", '"dti"') + kv("DataStorageFormat:", 3)
    s += kv("TR:", 8000) + kv("InterSliceTime:", 125.5) + kv("TimeResolutionVerified:", 0) + kv("TE:", 85)
    s += kv("SliceAcquisitionOrder:", 1) + kv("SliceAcquisitionOrderVerified:", 0)
    s += kv("ResolutionX:", 6) + kv("ResolutionY:", 7) + kv("LoadAMRFile:", '"<none>"') + kv("ShowAMRFile:", 0)
    s += kv("ImageIndex:", 0) + kv("LayoutNColumns:", 2) + kv("LayoutNRows:", 1) + kv("LayoutZoomLevel:", 1)
    s += kv("SegmentSize:", 9) + kv("SegmentOffset:", 1)
    return s


GRADIENTS = ("GradientDirectionsVerified:   YES\n" + kv("GradientXDirInterpretation:", 2, 30)
             + kv("GradientYDirInterpretation:", 4, 30) + kv("GradientZDirInterpretation:", 6, 30)
             + "GradientInformationAvailable: YES\n"
             + "0\t0\t0\t0\t\n1\t0\t0\t1000\t\n0\t0.707107\t-0.707107\t1000.5\t\n")
NO_GRADIENTS = ("GradientDirectionsVerified:   NO\n" + kv("GradientXDirInterpretation:", 1, 30)
                + kv("GradientYDirInterpretation:", 3, 30) + kv("GradientZDirInterpretation:", 5, 30)
                + "GradientInformationAvailable: NO\n")
write("v2.dmr", dmr_head(2) + kv("DisplayVolume:", 2) + kv("ProtocolFile:", '"<none>"') + DMR_TAIL + GRADIENTS)
write("v1.dmr", dmr_head(1) + kv("ProtocolFile:", '"<none>"') + DMR_TAIL + NO_GRADIENTS)
write("v3.dmr", "\n" + kv("FileVersion:", 3) + kv("NrOfVolumes:", 3))
write("short_gradients.dmr", dmr_head(2) + kv("DisplayVolume:", 2) + kv("ProtocolFile:", '"<none>"') + DMR_TAIL
      + GRADIENTS.rsplit("0\t0.707107", 1)[0])
