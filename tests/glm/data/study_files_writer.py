# Independent writer of MDM lists (versions 1 to 3), VTC and MTC headers for
# the study list tests: python3 study_files_writer.py <folder>
import os
import struct
import sys

d = sys.argv[1]


def put(name, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(os.path.join(d, name), mode, **({} if mode == "wb" else {"newline": ""})) as f:
        f.write(data)


studies = [("/data/S01_run1.vtc", "/data/S01_run1.sdm"), ("C:\\data\\S02_run1.vtc", "C:\\data\\S02_run1.rtc")]

s = "\nFileVersion:          3\nTypeOfFunctionalData: VTC\n\nRFX-GLM:              1\n\n"
s += "PSCTransformation:    1\nzTransformation:      0\nSeparatePredictors:   2\n\nNrOfStudies:          2\n"
for f, dm in studies:
    s += '"%s" "%s"\n' % (f, dm)
put("v3.mdm", s)

s = "\nFileVersion:          3\nTypeOfFunctionalData: MTC\n\nRFX-GLM:              0\n\n"
s += "PSCTransformation:    0\nzTransformation:      1\nSeparatePredictors:   0\n\nNrOfStudies:          2\n"
for i, (f, dm) in enumerate(studies):
    s += '"/data/s%d.ssm" "%s" "%s"\n' % (i + 1, f.replace(".vtc", ".mtc"), dm)
put("mtc.MDM", s)

put("v2.mdm", 'FileVersion: 2\nTypeOfFunctionalData: FMR\nzTransformation: 2\nSeparatePredictors: 1\n'
              'NrOfStudies: 1\n"/d/S03_run1.fmr" "/d/S03_run1.sdm"\n')
put("v1.mdm", 'FileVersion: 1\nzTransformation: 0\nSeparatePredictors: 0\nNrOfStudies: 1\n'
              '"/d/S04.fmr" "/d/S04.sdm"\n')
put("odd.mdm", 'FileVersion: 2\nTypeOfFunctionalData: XYZ\nzTransformation: 0\nSeparatePredictors: 0\nNrOfStudies: 0\n')


def vtc(name, box, res=3, volumes=2):
    # version 2: source FMR of 10 characters, protocol of 12.
    h = struct.pack("<h", 2) + b"run1_a.fmr\0" + b"protocol.prt\0"
    h += struct.pack("<8h", volumes, res, *box)
    h += struct.pack("<hfffhh", 1, 2000.0, 2.5, 1.25, 10, 0)
    n = ((box[1] - box[0]) // res) * ((box[3] - box[2]) // res) * ((box[5] - box[4]) // res) * volumes
    put(name, h + bytes(2 * n))
    print(len(h))


vtc("a.vtc", (50, 200, 100, 130, 100, 130))
vtc("b.vtc", (60, 190, 90, 130, 100, 139), res=2)

h = struct.pack("<3i", 1, 4, 7) + b"run1.vtc\0" + b"run1.prt\0" + struct.pack("<ifffiib", 1, 2000.0, 2.5, 1.25, 10, 0, 1)
put("m.mtc", h + bytes(4 * 4 * 7))
print(len(h))
put("short.mtc", h[:20])
put("run.dat", "x 137\n")
