# Three VTC runs (version 2, header and a tiny box) with their PRT protocols,
# written from the layouts alone, for the averaging set-up tests.
#   avg_runs.py DIR -> DIR/run0.vtc, DIR/b/run1.vtc, DIR/run2.vtc and DIR/prot0..2.prt
import os
import struct
import sys

d = sys.argv[1]
os.makedirs(d + "/b", exist_ok=True)


def prt(name, unit, conditions):
    t = "\nFileVersion:        2\n\nResolutionOfTime:   %s\n\nExperiment:         Run\n\n" % unit
    t += "BackgroundColor:    1 2 3\nTextColor:          4 5 6\nTimeCourseColor:    7 8 9\nTimeCourseThick:    2\n"
    t += "ReferenceFuncColor: 10 11 12\nReferenceFuncThick: 4\n\nNrOfConditions:  %d\n" % len(conditions)
    for cname, ivs, (r, g, b) in conditions:
        t += "\n%s\n%d\n" % (cname, len(ivs))
        for a, e in ivs:
            t += "%4d %4d\n" % (a, e)
        t += "Color: %d %d %d\n" % (r, g, b)
    with open(name, "w", newline="\n") as f:
        f.write(t)


def vtc(name, protocol, tr, volumes=20):
    head = struct.pack("<h", 2) + b"run.fmr\0" + protocol.encode("latin-1") + b"\0"
    head += struct.pack("<8h", volumes, 3, 0, 3, 0, 3, 0, 3)
    head += struct.pack("<h", 1) + struct.pack("<3f", tr, 2.5, 1.25) + struct.pack("<2h", 10, 0)
    with open(name, "wb") as f:
        f.write(head + struct.pack("<%dh" % volumes, *range(volumes)))


prt(d + "/prot0.prt", "Volumes", [("Faces", [(10, 13), (30, 33)], (255, 0, 0)), ("Houses", [(20, 21)], (0, 255, 0))])
prt(d + "/prot1.prt", "Volumes", [("Houses", [(5, 6)], (0, 200, 0)), ("Faces", [], (9, 9, 9))])
prt(d + "/prot2.prt", "Volumes", [("Faces", [], (50, 50, 50)), ("Faces", [(8, 9)], (0, 0, 255))])
prt(d + "/prot_ms.prt", "msec", [("Faces", [(0, 1999)], (1, 1, 1))])
vtc(d + "/run0.vtc", d + "/prot0.prt", 2000.0)
vtc(d + "/b/run1.vtc", d + "/prot1.prt", 2500.0)
vtc(d + "/run2.vtc", d + "/prot2.prt", 2000.0)
vtc(d + "/run_ms.vtc", d + "/prot_ms.prt", 2000.0)
vtc(d + "/unlinked.vtc", "<none>", 2000.0)
vtc(d + "/moved.vtc", d + "/gone/prot.prt", 2000.0)
