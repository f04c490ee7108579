# Independent reader of a written FMR or DMR file: checks the column layout
# of every keyword line and prints "keyword|value" lines (repeated keywords
# in file order), then "gradient|x y z b" per gradient line.
# project_parse.py <file>
import sys

COLUMNS = {31: ["FileVersion:", "NrOfVolumes:", "NrOfSlices:", "NrOfSkippedVolumes:", "Prefix:",
                "DataStorageFormat:", "TR:", "InterSliceTime:", "TimeResolutionVerified:", "TE:",
                "SliceAcquisitionOrder:", "SliceAcquisitionOrderVerified:", "ResolutionX:", "ResolutionY:",
                "LoadAMRFile:", "ShowAMRFile:", "ImageIndex:", "LayoutNColumns:", "LayoutNRows:",
                "LayoutZoomLevel:", "SegmentSize:", "SegmentOffset:", "NrOfLinkedProtocols:", "ProtocolFile:",
                "DisplayVolume:", "InplaneResolutionX:", "InplaneResolutionY:", "SliceGap:",
                "VoxelResolutionVerified:"],
           18: ["PosInfosVerified:", "CoordinateSystem:", "Slice1CenterX:", "Slice1CenterY:", "Slice1CenterZ:",
                "SliceNCenterX:", "SliceNCenterY:", "SliceNCenterZ:", "RowDirX:", "RowDirY:", "RowDirZ:",
                "ColDirX:", "ColDirY:", "ColDirZ:", "NRows:", "NCols:", "FoVRows:", "FoVCols:", "GapThickness:"],
           29: ["NameOfSpatialTransformation:", "TypeOfSpatialTransformation:", "AppliedToFileName:",
                "NrOfTransformationValues:"],
           30: ["GradientDirectionsVerified:", "GradientXDirInterpretation:", "GradientYDirInterpretation:",
                "GradientZDirInterpretation:", "GradientInformationAvailable:"]}
WIDTH = {k: w for w, keys in COLUMNS.items() for k in keys}

text = open(sys.argv[1], encoding="latin-1").read()
assert text.startswith("\n"), "the file starts with an empty line"
lines = text.split("\n")
in_position = False
for line in lines:
    if not line.strip():
        continue
    if line == "PositionInformationFromImageHeaders":
        in_position = True
        print("PositionInformationFromImageHeaders|")
        continue
    key = line.split()[0]
    if key == "SliceThickness:":
        width = 18 if in_position else 31
    else:
        width = WIDTH.get(key)
    if width is None:
        if line.endswith("\t"):
            print("gradient|" + " ".join(line.split("\t")[:-1]))
        elif key in ("NrOfPastSpatialTransformations:", "RadiologicalConvention:", "FirstDataSourceFile:"):
            print(f"{key}|{line[len(key) + 1:]}")
        else:
            print("values|" + line)
        continue
    assert line[:width] == key.ljust(width), f"{key} padded to {width}: {line!r}"
    assert line[width] != " ", f"value of {key} starts in column {width + 1}"
    print(f"{key}|{line[width:]}")
