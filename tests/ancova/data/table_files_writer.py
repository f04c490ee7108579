# Independent writer of the ANCOVA dialog's text files (table, design,
# condition assignment, dependent values, groups, covariates) into the folder
# given, Latin-1, from the layouts the dialog documents: keys padded to a
# fixed width, names in double quotes, values right-aligned in their fields
# with the line end in a field of its own.
import os
import sys

out = sys.argv[1]


def save(name, text):
    with open(os.path.join(out, name), "wb") as f:
        f.write(text.encode("latin-1"))


def key(k, width, v):
    return k.ljust(width) + str(v) + "\n"


def q(s):
    return '"' + s + '"'


# Full table: one within factor (2 levels), one between factor, two covariates.
subjects = ["Anna", "Bartholomäus", "Cy"]
headers = ["Faces", "Houses", "Group", "Age", "IQ"]
values = [[1.5, -2.25], [1e-07, 123456789.0], [0.1234567, 10.0]]
groups = [[1], [2], [2]]
covs = [[31.0, 101.5], [45.25, 99.0], [28.0, -3.0]]
M = max(len(s) for s in subjects)
t = "FileVersion:          2\n\n"
t += key("NrOfSubjectRows:", 22, 3) + key("NrOfDataColumns:", 22, 2)
t += key("NrOfGroupingColumns:", 22, 1) + key("NrOfCovariateColumns:", 22, 2) + "\n"
t += q("Subjects").ljust(M + 3) + "".join((" " + q(h)).rjust(12) for h in headers) + "\n"
for s in range(3):
    t += q(subjects[s]).ljust(M + 3)
    t += "".join(("%g" % v).rjust(12) for v in values[s])
    t += "".join(str(g).rjust(5) for g in groups[s])
    t += "".join(("%g" % v).rjust(12) for v in covs[s])
    t += "\n".rjust(12)
save("table.atd", t)


def design(factors, between, covariates):
    d = "\nFileVersion:          1\n\n"
    d += key("NrOfWithinFactors:", 22, len(factors)) + key("NrOfBetweenFactors:", 22, len(between))
    d += key("NrOfCovariates:", 22, len(covariates)) + "\n"
    for f, (name, levels) in enumerate(factors):
        d += "NameOfWithinFactor%d:  " % (f + 1) + q(name) + "\n"
        d += "Type:                 Fixed\n" + key("NrOfLevels:", 22, len(levels))
        for j, lv in enumerate(levels):
            d += ("Level-%d: " if f == 0 else "Level%d: ") % (j + 1) + q(lv) + "\n"
        d += "\n"
    for g, (name, levels) in enumerate(between):
        d += ("NameOfBetweenFactor1: " if g == 0 else "NameOfBetweemFactor2: ") + q(name) + "\n"
        d += "Type:                 Fixed\n" + key("NrOfLevels:", 22, len(levels))
        for j, lv in enumerate(levels):
            d += "Level-%d: " % (j + 1) + q(lv) + "\n"
        d += "\n"
    for k, c in enumerate(covariates):
        d += "NameOfCovariate%d:     " % (k + 1) + q(c) + "\n"
    if covariates:
        d += "\n"
    return d + "ExampleData:          No\n"


save("design.ads", design([("Within Factor 1", ["Level 1", "Level 2", "Level 3"]), ("Task", ["Easy", "Hard"])],
                          [("Group", ["Patients", "Controls"])], ["Age", "IQ"]))
save("twobetween.ads", design([], [("Group", ["A", "B"]), ("Site", ["North", "South", "East"])], []))
save("nothing.ads", design([], [], []))


def assignment(names, levels, cells):
    c = "FileVersion:          1\n" + key("NrOfConditions:", 22, len(names))
    c += "".join(q(n) + "\n" for n in names) + "\n" + key("NrOfWithinFactors:", 22, len(levels))
    if len(levels) == 1:
        c += key("NrOfLevels:", 22, levels[0])
    else:
        c += "".join(key("NrOfFactor%dLevels:" % (f + 1), 22, n) for f, n in enumerate(levels))
    c += "Assignment:\n"
    a = levels[0]
    b = levels[1] if len(levels) > 1 else 1
    if len(levels) == 3:
        for k in range(levels[2]):
            c += "   ".join("".join(str(cells[i + a * j + a * b * k] + 1).rjust(3) for i in range(a))
                            for j in range(b)) + "\n".rjust(3)
    else:
        for j in range(b):
            c += "".join(str(cells[i + a * j] + 1).rjust(3) for i in range(a)) + "\n".rjust(3)
    return c


six = ["A1 B1", "A2 B1", "A1 B2", "A2 B2", "A1 B3", "A2 B3"]
save("two.cas", assignment(six, [2, 3], [0, 1, 2, 3, 4, 5]))
save("three.cas", assignment(["c%d" % i for i in range(8)], [2, 2, 2], [7, 6, 5, 4, 3, 2, 1, 0]))
save("one.cas", assignment(["x", "y", "z"], [3], [2, 0, 1]))

rows = [[1.5, -2.25, 3.0], [1e-07, 123456789.0, 0.0]]
save("values.dpv", key("NrOfSubjectRows:", 17, 2) + key("NrOfDataColumns:", 17, 3) +
     "".join("".join(("%g" % v).rjust(12) for v in r) + "\n".rjust(12) for r in rows))
save("groups.gpa", key("NrOfSubjectRows:", 21, 3) + key("NrOfGroupingColumns:", 21, 1) +
     "".join(str(g).rjust(4) + "\n".rjust(4) for g in [1, 2, 12]))
save("covs.cov", key("NrOfSubjectRows:", 22, 2) + key("NrOfCovariateColumns:", 22, 2) +
     "".join("".join(("%g" % v).rjust(8) for v in r) + "\n".rjust(8) for r in [[31.0, 101.5], [45.25, -0.001]]))
