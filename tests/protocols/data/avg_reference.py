# Independent AVG (event-related averaging) writer and reader for the tests.
#   avg_reference.py write SPEC.json OUT.avg   -> version-4 file from a JSON description
#   avg_reference.py read FILE.avg             -> JSON of what the file holds
import json
import sys


def key(word):
    return word.ljust(24)


def write(spec, out):
    lines = [key("FileVersion:") + "4", ""]
    lines.append(key("FuncDataType:") + spec["kind"])
    if spec["kind"] == "MTC":
        lines.append(key("IncludeSSM:") + ("Yes" if spec.get("ssm") else "No"))
    lines += ["", key("ProtocolTimeResolution:") + spec["protocolUnit"],
              key("ResolutionOfDataPoints:") + str(spec["pointUnit"]), ""]
    pre, post = spec["pre"], spec["post"]
    lines += [key("NrOfTimePoints:") + str(pre + post + 1), key("PreInterval:") + str(pre),
              key("PostInterval:") + str(post), "", key("NrOfCurves:") + str(len(spec["curves"])), ""]
    lines.append(key("NrOfFiles:") + str(len(spec["runs"])))
    lines.append(key("BaseDirectory:") + '"' + spec["base"] + '"')
    for i, run in enumerate(spec["runs"]):
        line = '"' + run + '"'
        if spec["kind"] == "MTC" and spec.get("ssm"):
            line += '  "' + spec["ssmRuns"][i] + '"'
        lines.append(line)
    for c in spec["curves"]:
        lines += ["", "", key("CurveName:") + '"' + c["name"] + '"']
        lines.append(key("NrOfConditionEvents:") + str(sum(len(g[1]) for g in c["groups"])))
        for run, onsets in c["groups"]:
            lines.append(key("EventPointsInFile:") + str(run))
            lines += [str(o) for o in onsets]
        rgb = lambda v: " ".join(str(x) for x in v)
        lines += [key("EventDuration:") + str(c["duration"]), key("TimeCourseColor1:") + rgb(c["color"]),
                  key("TimeCourseColor2:") + rgb(c["color2"]), key("TimeCourseThick:") + str(c["thick"]),
                  key("StdErrColor:") + rgb(c["color"]), key("StdErrThick:") + "2",
                  key("PreIntervalColor:") + "192 192 192", key("PostIntervalColor:") + "192 192 192"]
    lines += ["", "", key("BackgroundColor:") + " ".join(map(str, spec["background"])),
              key("TextColor:") + " ".join(map(str, spec["text"])), "",
              key("BaselineMode:") + str(spec["baseline"]), key("AverageBaselineFrom:") + str(spec["from"]),
              key("AverageBaslineTo:") + str(spec["to"]), "",
              key("VariationBars:") + ("StdErr" if spec["stderr"] else "StdDev")]
    with open(out, "wb") as f:
        f.write(("\n".join(lines) + "\n").encode("latin-1"))


def read(path):
    text = open(path, "rb").read().decode("latin-1")
    lines = text.split("\n")
    pos = 0

    def value(keyword):
        nonlocal pos
        while lines[pos] == "":
            pos += 1
        line = lines[pos]
        assert line.startswith(keyword), (keyword, line)
        assert line[:24].rstrip() == keyword and len(line) > 24
        pos += 1
        return line[24:]

    out = {"version": value("FileVersion:"), "kind": value("FuncDataType:")}
    if out["kind"] == "MTC":
        out["ssm"] = value("IncludeSSM:")
    out["protocolUnit"] = value("ProtocolTimeResolution:")
    out["pointUnit"] = value("ResolutionOfDataPoints:")
    out["points"] = int(value("NrOfTimePoints:"))
    out["pre"] = int(value("PreInterval:"))
    out["post"] = int(value("PostInterval:"))
    ncurves = int(value("NrOfCurves:"))
    nfiles = int(value("NrOfFiles:"))
    out["base"] = value("BaseDirectory:").strip('"')
    out["runs"] = []
    for _ in range(nfiles):
        out["runs"].append([p for p in lines[pos].split('"') if p.strip()])
        pos += 1
    out["curves"] = []
    for _ in range(ncurves):
        c = {"name": value("CurveName:").strip('"'), "events": int(value("NrOfConditionEvents:")), "groups": []}
        while lines[pos] == "":
            pos += 1
        while lines[pos].startswith("EventPointsInFile:"):
            run = int(value("EventPointsInFile:"))
            onsets = []
            while lines[pos].strip().lstrip("-").isdigit():
                onsets.append(int(lines[pos]))
                pos += 1
            c["groups"].append([run, onsets])
        for k in ("EventDuration:", "TimeCourseColor1:", "TimeCourseColor2:", "TimeCourseThick:", "StdErrColor:",
                  "StdErrThick:", "PreIntervalColor:", "PostIntervalColor:"):
            c[k[:-1]] = [int(v) for v in value(k).split()]
        out["curves"].append(c)
    for k in ("BackgroundColor:", "TextColor:", "BaselineMode:", "AverageBaselineFrom:", "AverageBaslineTo:"):
        out[k[:-1]] = [int(v) for v in value(k).split()]
    out["VariationBars"] = value("VariationBars:")
    assert text.endswith("StdErr\n") or text.endswith("StdDev\n")
    print(json.dumps(out, sort_keys=True))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(json.load(open(sys.argv[2])), sys.argv[3])
    else:
        read(sys.argv[2])
