#!/usr/bin/python3
"""Writes CPS corresponding-point files for the tests, independently of the
program's writer.

Usage: cps_golden.py <folder>. Keywords padded to 25 characters; pairs as
"%6.2f" triples joined by one blank, four blanks between source and target;
matrix rows as "%6.4f" joined by one blank.
"""
import os
import sys

out = sys.argv[1]

PAIRS = [(10, 20, 30, 11, 21, 29), (100, 5, 0, 99.5, 6, 1), (255, 128, 7, 250, 130, 9)]
ROT = [0, 0, 1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1]


def kw(k):
    return k.ljust(25)


def text(version, pairs, method=2, matrix=None, count=None):
    s = kw("FileVersion:") + str(version) + "\n\n"
    s += kw("NrOfCorrespondingPoints:") + str(len(pairs) if count is None else count) + "\n"
    for p in pairs:
        s += " ".join("%6.2f" % v for v in p[:3]) + "    " + " ".join("%6.2f" % v for v in p[3:]) + "\n"
    if version >= 2:
        m = matrix or [1 if r == c else 0 for r in range(4) for c in range(4)]
        s += "\n" + kw("CreateFMR3DMethod:") + str(method) + "\n\nSourceToSAGMatrix:\n"
        for r in range(4):
            s += " ".join("%6.4f" % v for v in m[4 * r:4 * r + 4]) + "\n"
    return s


def write(name, s):
    with open(os.path.join(out, name), "w", newline="\n") as f:
        f.write(s)


write("v1.cps", text(1, PAIRS))
write("v2.cps", text(2, PAIRS, method=23, matrix=ROT))
write("v2_empty.cps", text(2, [], method=2))
write("count21.cps", text(2, PAIRS * 7))
full = text(2, PAIRS)
write("truncated_pairs.cps", full[:full.index("99.50")])
write("truncated_matrix.cps", full[:full.rindex("0.0000")])
write("bad_token.cps", full.replace("255.00", "2x5"))
write("negative_count.cps", text(1, [], count=-1))
