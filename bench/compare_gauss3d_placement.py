#!/usr/bin/python3
"""Times the one-thread 3-D Gaussian with its code at each place a build can put it.

Usage: /usr/bin/python3 bench/compare_gauss3d_placement.py <build folder> [cpu]

Where gauss_smoothing.cpp's code lands in the library depends on every file
linked before it, so one build can run the passes faster or slower than the
next with no change to them. This script compiles the file twice, as the build
does (its inner loops aligned to 64 bytes) and as it was before (no such
alignment), and links each beside preprocessing_bench's own object after 0, 16,
32 and 48 bytes of padding: the four places modulo 64 the code can take.
BM_Gauss3DVolume at 128^3 and 256^3 on one thread, pinned to `cpu` (default 2);
the eight programs take turns five times. Then, with the bench as built,
BM_Gauss3DVolumeHeapShift: 128^3 with 0 .. 4032 bytes of the heap held
through each call, so that the kernel's lines land at every 64th byte of a
page. Medians of five in milliseconds, with the load average before and
after. Needs the build folder's ninja files (the bench and the engine built).
"""

import json
import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile

PADS = [0, 16, 32, 48]
SIZES = ["128/128/128", "256/256/256"]


def ninja_commands(build, target):
    out = subprocess.run(["ninja", "-C", build, "-t", "commands", target], capture_output=True, text=True,
                         check=True).stdout
    return out.splitlines()


def compile_command(build):
    """The engine's command for gauss_smoothing.cpp, without ccache, dependency files or its output."""
    line = next(c for c in ninja_commands(build, "cxzn_engine") if "gauss_smoothing.cpp.o -c" in c)
    args = shlex.split(line)
    while args[0] == "env" or "=" in args[0] or args[0].endswith("ccache"):
        args.pop(0)
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-MD",):
            continue
        if a in ("-MT", "-MF", "-o"):
            skip = True
            continue
        kept.append(a)
    return kept


def link_command(build):
    """preprocessing_bench's link command as a list, run from the build folder."""
    line = next(c for c in ninja_commands(build, "bench/preprocessing_bench") if " -o bench/preprocessing_bench" in c)
    line = re.sub(r"^:\s*&&\s*", "", line)
    line = re.sub(r"\s*&&\s*:\s*$", "", line)
    return shlex.split(line)


def build_variants(build, folder):
    cc = compile_command(build)
    if "-falign-loops=64" not in cc:
        sys.exit("the build does not align the Gaussian's loops (-falign-loops=64); rebuild the engine")
    link = link_command(build)
    out = link.index("-o")
    programs = {}
    for label, flags in (("aligned", cc), ("unaligned", [a for a in cc if a != "-falign-loops=64"])):
        obj = os.path.join(folder, label + ".o")
        subprocess.run(flags + ["-o", obj], cwd=build, check=True)
        for pad in PADS:
            asm = os.path.join(folder, "pad%d.s" % pad)
            with open(asm, "w") as f:
                f.write(".text\n.p2align 6\n" + (".skip %d, 0xcc\n" % pad if pad else ""))
            pad_obj = asm[:-2] + ".o"
            subprocess.run(["as", asm, "-o", pad_obj], check=True)
            program = os.path.join(folder, "%s_%d" % (label, pad))
            # The padding and the file right after the bench's object: its
            # definitions come before the library's.
            args = link[:out] + ["-o", program] + link[out + 2:]
            first_object = next(i for i, a in enumerate(args) if a.endswith("preprocessing_bench.cpp.o"))
            args[first_object + 1:first_object + 1] = [pad_obj, obj]
            subprocess.run(args, cwd=build, check=True)
            programs[(label, pad)] = program
    return programs


def run_once(program, cpu):
    out = subprocess.run(["taskset", "-c", str(cpu), program, "--benchmark_format=json",
                          "--benchmark_filter=BM_Gauss3DVolume/(%s)/1/" % "|".join(SIZES),
                          "--benchmark_min_time=0.3"], capture_output=True, text=True, check=True).stdout
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return {b["name"].split("/real_time")[0]: b["real_time"] * factors[b["time_unit"]]
            for b in json.loads(out)["benchmarks"]}


def heap_shifts(program, cpu):
    out = subprocess.run(["taskset", "-c", str(cpu), program, "--benchmark_format=json",
                          "--benchmark_filter=BM_Gauss3DVolumeHeapShift/"], capture_output=True, text=True,
                         check=True).stdout
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return {int(b["name"].split("/")[2]): b["real_time"] * factors[b["time_unit"]]
            for b in json.loads(out)["benchmarks"]}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    cpu = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    with tempfile.TemporaryDirectory() as folder:
        programs = build_variants(build, folder)
        before = os.getloadavg()
        times = {}
        for _ in range(5):
            for key, program in programs.items():
                for name, ms in run_once(program, cpu).items():
                    times.setdefault(key + (name,), []).append(ms)
        shifted = {}
        for _ in range(5):
            for shift, ms in heap_shifts(os.path.join(build, "bench", "preprocessing_bench"), cpu).items():
                shifted.setdefault(shift, []).append(ms)
        after = os.getloadavg()
    print("load average before: %.1f %.1f %.1f, after: %.1f %.1f %.1f on %d processors"
          % (before + after + (os.cpu_count(),)))
    for size in SIZES:
        name = "BM_Gauss3DVolume/%s/1" % size
        print("%s, one thread on processor %d, medians of 5 (ms):" % (size.replace("/", "x"), cpu))
        for label in ("aligned", "unaligned"):
            meds = [statistics.median(times[(label, pad, name)]) for pad in PADS]
            cells = "  ".join("+%2d: %7.2f" % (pad, m) for pad, m in zip(PADS, meds))
            print("    %-9s %s   slowest/fastest %.2f" % (label, cells, max(meds) / min(meds)))
    meds = {shift: statistics.median(t) for shift, t in shifted.items()}
    slow, fast = max(meds, key=meds.get), min(meds, key=meds.get)
    print("128x128x128 with 0 .. %d bytes of the heap held, one thread, medians of 5: fastest %.2f ms (+%d), "
          "slowest %.2f ms (+%d), slowest/fastest %.2f" % (max(meds), meds[fast], fast, meds[slow], slow,
                                                          meds[slow] / meds[fast]))


if __name__ == "__main__":
    main()
