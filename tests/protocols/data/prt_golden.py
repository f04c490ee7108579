# Independent writer of PRT protocol files from the layout alone.
#   prt_golden.py DIR  -> v2_volumes.prt, v2_msec.prt, v1.prt, empty.prt
import sys

d = sys.argv[1]

conditions = [
    ("Rest", [(1, 10), (31, 40), (12345, 12350)], (128, 128, 128)),
    ("Faces and  Houses", [(11, 20), (-3, -1)], (255, 0, 0)),
    ("No intervals", [], (0, 255, 255)),
]


def header(version_lines, experiment):
    t = "\n"
    t += version_lines
    t += "Experiment:         " + experiment + "\n\n"
    t += "BackgroundColor:    1 2 3\n"
    t += "TextColor:          4 5 6\n"
    t += "TimeCourseColor:    7 8 9\n"
    t += "TimeCourseThick:    2\n"
    t += "ReferenceFuncColor: 10 11 12\n"
    t += "ReferenceFuncThick: 4\n\n"
    return t


def body(conds, width):
    t = "NrOfConditions:  %d\n" % len(conds)
    for name, ivs, (r, g, b) in conds:
        t += "\n%s\n%d\n" % (name, len(ivs))
        for a, e in ivs:
            t += "%*d %*d\n" % (width, a, width, e)
        t += "Color: %d %d %d\n" % (r, g, b)
    return t


def write(name, text):
    with open(f"{d}/{name}", "w", newline="\n") as f:
        f.write(text)


v2 = "FileVersion:        2\n\nResolutionOfTime:   Volumes\n\n"
write("v2_volumes.prt", header(v2, "Faces  localiser") + body(conditions, 4))
msec = [(n, [(a * 1000 - 1000, e * 1000) for a, e in ivs], c) for n, ivs, c in conditions]
write("v2_msec.prt", header(v2.replace("Volumes", "msec"), "Timing run") + body(msec, 8))
# Version 1: no version and unit lines; blanks around a name and CR LF line ends.
v1 = header("", "Old run").replace("\n", "\r\n") + body([("  Padded name  ", [(5, 6)], (9, 9, 9))], 4).replace("\n", "\r\n")
write("v1.prt", v1)
write("empty.prt", header(v2, "<untitled>") + body([], 4))
