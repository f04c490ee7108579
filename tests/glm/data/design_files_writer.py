# Independent writer of small SDM, RTC (version 1 and 2) and CTR files for
# the design file tests: python3 design_files_writer.py <folder>
import os
import sys

d = sys.argv[1]
names = ["Faces", "Houses", "Constant"]
cols = [(255, 0, 0), (0, 255, 0), (200, 200, 200)]
v = [[0, 0.5, 1, 0.25, -0.125], [1, 0, 0, 2.5, 0], [1, 1, 1, 1, 1]]
P, T = 3, 5


def put(name, text):
    with open(os.path.join(d, name), "w", newline="") as f:
        f.write(text)


s = "FileVersion:            1\n\n"
s += "NrOfPredictors:         %d\n" % P
s += "NrOfDataPoints:         %d\n" % T
s += "IncludesConstant:       1\n"
s += "FirstConfoundPredictor: %d\n\n" % 3
s += "   ".join("%d %d %d" % c for c in cols) + "\n"
s += " ".join('"%s"' % n for n in names) + "\n"
for t in range(T):
    s += " ".join("%10.6f" % v[p][t] for p in range(P)) + "\n"
put("design.sdm", s)

s = "FileVersion:     2\nType:            DesignMatrix\nNrOfPredictors:  %i\nNrOfDataPoints:  %i\n\n" % (P, T)
s += " ".join('"%s"' % n for n in names) + "\n"
for t in range(T):
    s += " ".join("%8.6f" % v[p][t] for p in range(P)) + "\n"
put("dm.rtc", s)

s = "FileVersion:     2\nType:            CorrelationReference\nNrOfRTCs:        %i\nNrOfDataPoints:  %i\n\n" % (1, T)
s += '"%s"\n' % names[0]
for t in range(T):
    s += "%8.6f\n" % v[0][t]
put("cr.rtc", s)

s = "\nNrOfRTCs:   %d\nNrOfValues: %d\n\n" % (P, T)
for p in range(P):
    s += "FromFile:   run1.fmr\nFromSlice:    3\nNrOfPixels:   12\nX1:   5   Y1:  10\nX2:   8   Y2:  12\n"
    s += "".join("%g\n" % x for x in v[p]) + "\n"
put("v1.rtc", s)

w = [[1, -1, 0], [0, 2, -3]]
s = "\nFileVersion:    1\nNrOfContrasts:  %d\nNrOfValues:     %d\n\n" % (2, 3)
s += '"Faces > Houses" "second"\n'
for p in range(3):
    s += " ".join("%3i" % w[c][p] for c in range(2)) + "\n"
put("c.ctr", s)
