# Independent writer of a version 2 plot file from the layout alone.
#   plot_golden.py DIR  -> plot_v2.dat: two curves, the first with one segment
#   interval, error values in the file.
import struct
import sys

d = sys.argv[1]

curves = [
    {
        "name": "Mean signal",
        "values": [1.5, 0.01234567, 1.0e6],
        "errors": [0.5, 1.234567e-5, 0.0],
        "thick": 3, "colour": (255, 128, 0),
        "error_thick": 2, "error_colour": (30, 200, 30),
        "shown": 1, "line": 1, "symbol": 0, "error_bars": 1, "order": 1,
        "symbol_colour": (255, 255, 255), "symbol_size": 3,
        "intervals": [(1, 5, (255, 0, 0))],
    },
    {
        "name": "Fit, run 2",
        "values": [-2.0, 123456.0],
        "errors": [0.25, 0.001],
        "thick": 1, "colour": (0, 0, 255),
        "error_thick": 4, "error_colour": (9, 8, 7),
        "shown": 1, "line": 0, "symbol": 1, "error_bars": 0, "order": 0,
        "symbol_colour": (1, 2, 3), "symbol_size": 7,
        "intervals": [],
    },
]


def keyword(word, value):
    # The keyword filled up with blanks to 21 characters, then the value.
    return "%-21s%s\n" % (word, value)


def number(x):
    # A 32-bit float widened, 6 significant digits, shorter notation.
    return "%g" % struct.unpack("<f", struct.pack("<f", x))[0]


def filled(items, width):
    # Every item right-aligned in `width` characters; longer items stay whole.
    return "".join(item.rjust(width) for item in items)


t = "FileVersion:         2\n\n"
t += keyword("NrOfCurves:", len(curves)) + "\n"
t += keyword("StdDevErrs:", 1)
for c in curves:
    t += 'CurveName:           "' + c["name"] + '"\n'
    t += keyword("NrOfCurveDataPoints:", len(c["values"]))
    t += keyword("TimeCourseThick:", c["thick"])
    for letter, v in zip("RGB", c["colour"]):
        t += keyword("TimeCourseColor%s:" % letter, v)
    t += keyword("StdDevErrThick:", c["error_thick"])
    for letter, v in zip("RGB", c["error_colour"]):
        t += keyword("StdDevErrColor%s:" % letter, v)
    t += keyword("ShowCurveProperty:", c["shown"])
    t += keyword("ShowCurveLine:", c["line"])
    t += keyword("ShowCurveSymbol:", c["symbol"])
    t += keyword("ShowErrorBars:", c["error_bars"])
    t += keyword("ShowSelectedCurves", c["order"])
    for letter, v in zip("RGB", c["symbol_colour"]):
        t += keyword("m_SymbolColor%s:" % letter, v)
    t += keyword("m_SymbolSize:", c["symbol_size"])
    t += keyword("NrOfSegIntervals:", len(c["intervals"]))
    for start, end, (r, g, b) in c["intervals"]:
        t += filled([str(start), " ", str(end), "\n"], 3)
        t += filled([str(r), " ", str(g), " ", str(b), "\n"], 3)
    t += "<data>\n"
    for v, e in zip(c["values"], c["errors"]):
        t += filled([number(v), " ", number(e), "\n"], 9)
    t += "<data>\n\n"

with open(d + "/plot_v2.dat", "w", newline="\n") as f:
    f.write(t)
