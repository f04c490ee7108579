#!/usr/bin/python3
"""Writes TRF files for the tests, independently of the program's writer.

Usage: trf_golden.py <folder>. Keywords are padded to 20 characters; numbers
in %g form with 6 significant digits; matrix entries as %20.16f.
"""
import os
import sys

out = sys.argv[1]


def kw(k):
    return k.ljust(20)


def g(v):
    return "%g" % v


def rows(m):
    return "".join(" ".join("%20.16f" % v for v in m[r * 4:r * 4 + 4]) + "\n" for r in range(4)) + "\n"


def trf(version=5, matrix=None, params=None, scale_key="ScaleAsFoV", order="YZX", ttype=0, cs=0,
        fmr=(1, 3, 0, 0, 0), extra=None, source="", target="", format_key="DataFormat:", version_key="FileVersion:"):
    s = "\n" + kw(version_key) + str(version) + "\n\n"
    if version >= 4:
        s += kw(format_key) + ("Matrix" if matrix else "TRSValues") + "\n\n"
    if matrix:
        s += rows(matrix)
    else:
        names = ["xTranslation:", "yTranslation:", "zTranslation:", "xRotation:", "yRotation:", "zRotation:",
                 "x" + scale_key + ":", "y" + scale_key + ":", "z" + scale_key + ":"]
        for i, (n, v) in enumerate(zip(names, params)):
            s += kw(n) + g(v) + "\n" + ("\n" if i % 3 == 2 else "")
        s += kw("OrderOfRotations:") + order + "\n\n"
    s += kw("TransformationType:") + str(ttype) + "\n"
    s += kw("CoordinateSystem:") + str(cs) + "\n\n"
    if ttype != 2:
        s += kw("NSlicesFMRVMR:") + str(fmr[0]) + "\n"
        s += kw("SlThickFMRVMR:") + g(fmr[1]) + "\n"
        s += kw("SlGapFMRVMR:") + g(fmr[2]) + "\n"
        s += kw("CreateFMR3DMethod:") + str(fmr[3]) + "\n"
        if version >= 4:
            s += kw("AlignmentStep:") + str(fmr[4]) + "\n\n"
        if version >= 5:
            if extra:
                s += kw("ExtraVMRTransf:") + "1\n\n" + rows(extra)
            else:
                s += kw("ExtraVMRTransf:") + "0\n\n"
    if version >= 4:
        s += kw("SourceFile:") + '"' + source + '"\n'
        s += kw("TargetFile:") + '"' + target + '"\n'
    return s


def save(name, text):
    with open(os.path.join(out, name), "w", newline="\n") as f:
        f.write(text)


default = [0, 0, 0, 0, 0, 0, 256, 256, 256]
mat = [1, 0, 0, 12.5, 0, 0.5, -0.75, -3, 0, 0.75, 0.5, 7.25, 0, 0, 0, 1]
save("default_params.trf", trf(params=default))
save("matrix_type1.trf", trf(matrix=mat, ttype=1, cs=2, fmr=(25, 3.5, 0.5, 23, 2),
                              extra=[2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1], source="run 1.fmr",
                              target="anat.vmr"))
save("params_type2.trf", trf(params=[1.5, -2, 3, 10, 20, -30, 200, 256, 300], scale_key="Scale", order="ZXY",
                              ttype=2, cs=1, source="a b.vmr", target="c.vmr"))
save("v3_params.trf", trf(version=3, params=[4, 5, 6, 0, 0, 90, 256, 256, 256], ttype=1))
save("v4_lower_case.trf", trf(version=4, params=[1, 2, 3, 0, 0, 0, 256, 256, 256], scale_key="scale", ttype=0,
                              format_key="dataformat:", version_key="fileversion:").replace("TRSValues", "trsvalues"))
save("v7_params.trf", trf(version=7, params=default, ttype=2))
save("v2_params.trf", trf(version=2, params=default).replace("DataFormat:         TRSValues\n\n", ""))
save("no_version.trf", "\nxTranslation:       0\n")
save("bad_number.trf", trf(params=default, ttype=1).replace("NSlicesFMRVMR:      1", "NSlicesFMRVMR:      one"))
save("short.trf", trf(params=default, ttype=1).split("AlignmentStep")[0])
save("bad_order.trf", trf(params=default, order="ABC"))
save("empty_order_value.trf", trf(params=default, order="", ttype=2))
