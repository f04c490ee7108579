# Writes ".roi" region files after the documented text layout, independent of
# the program's writer: keywords padded so that values start in column 19,
# pixels as two right-aligned three-column numbers. roi_golden.py <folder>
import sys

folder = sys.argv[1]


def kv(key, value, blank=False):
    return key.ljust(18) + str(value) + "\n" + ("\n" if blank else "")


# Two regions of a 24 x 20 slice grid with 3 slices.
regions = [
    {"slice": 2, "box": (2, 5, 3, 4), "pixels": [(1, 2), (2, 2), (3, 2), (4, 2), (1, 3), (2, 3), (3, 3), (4, 3)]},
    {"slice": 3, "box": (6, 6, 18, 18), "pixels": [(5, 17), (23, 19), (0, 0)]},
]
text = kv("FileVersion:", 3, True) + kv("SavePixelsInROIs:", 1, True) + kv("SaveROIMaxPSC:", 0, True)
text += kv("NrOfTCPlots:", len(regions), True)
for r in regions:
    left, right, top, bottom = r["box"]
    text += kv("NrOfTCs:", 1) + kv("FromSlice:", r["slice"]) + kv("Left:", left) + kv("Right:", right)
    text += kv("Top:", top) + kv("Bottom:", bottom) + kv("NrOfPixels:", len(r["pixels"]))
    text += "".join("%3i %3i\n" % p for p in r["pixels"]) + "\n"
with open(f"{folder}/regions.roi", "w", newline="\n") as f:
    f.write(text)
with open(f"{folder}/empty.roi", "w", newline="\n") as f:
    f.write(kv("FileVersion:", 3, True) + kv("SavePixelsInROIs:", 1, True) + kv("SaveROIMaxPSC:", 0, True)
            + kv("NrOfTCPlots:", 0, True))
# Misspelled keywords and a peak value after each region: read by position alone.
peaks = kv("Version:", 3, True) + kv("Pixels:", 1, True) + kv("Peaks:", 1, True) + kv("Plots:", 1, True)
peaks += kv("TCs:", 1) + kv("Slice:", 1) + kv("L:", 1) + kv("R:", 2) + kv("T:", 1) + kv("B:", 1) + kv("N:", 2)
peaks += "  0   0\n  1   0\nROIMaxPSC: 2.5\n\n"
with open(f"{folder}/peaks.roi", "w", newline="\n") as f:
    f.write(peaks)
