#!/usr/bin/python3
"""Times one-thread kernels with their code and their heap blocks at each place a build or a run can put them.

Usage: /usr/bin/python3 bench/compare_placement.py <build folder> [kernel ...] [--cpu N] [--shift-step B]
       [--try FLAGS] [--no-pch] [--code-only]

Kernels (default: all): %(kernels)s.

Where a file's code lands depends on every file linked before it, so one build
can run a kernel faster or slower than the next with no change to it. For each
kernel this script compiles its file twice, as the build does and with the
loop alignment toggled (-falign-loops=64 added or taken away; --try gives
other flags to add instead, for example "-falign-loops=32"; --no-pch also
leaves out the precompiled header), and links each
into the kernel's bench program, right after the bench's own object, behind 0,
16, 32 and 48 bytes of padding: the four places modulo 64 the code can take.
The program's copy is the one that runs (the library's is interposed).

Where the heap puts a kernel's buffers depends on what the process ran
before. A small preloaded allocator shim then moves every block the bench
allocates of a page or more by 0, B, 2B .. 4096 - B bytes (default B = 256)
within its page, and the smaller ones after a block of that size held from
the start, with the bench as built (not with --code-only).

Every program runs pinned to processor N (default 2), the programs taking
turns five times; medians of five in milliseconds, with the load average
before and after and slowest/fastest for each row. Needs the build folder's
ninja files, the engine and the kernels' benches built.
"""

import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
from bench_json import benchmark_runs  # noqa: E402

PADS = [0, 16, 32, 48]
ALIGN = "-falign-loops=64"

# name: (source file, target that compiles it, bench program, benchmark filter)
KERNELS = {
    "gauss3d": ("preprocessing/gauss_smoothing.cpp", "cxzn_engine", "preprocessing_bench",
                "BM_Gauss3DVolume/(128/128/128|256/256/256)/1/"),
    "glm": ("glm/glm_fit.cpp", "cxzn_engine", "glm_bench", "BM_GlmFit_VTC300|BM_GlmFitAR1_VTC300"),
    "statistics": ("import/loaders/image_statistics.cpp", "cxzn_engine", "dicom_load_bench", "BM_ImageStatistics"),
    "searchlight": ("multivariate/searchlight.cpp", "cxzn_engine", "pattern_analysis_bench", "BM_SearchlightR2"),
    "single_trial": ("multivariate/single_trial.cpp", "cxzn_engine", "pattern_analysis_bench",
                     "BM_SingleTrialMaps"),
    "region": ("views/slice/region_time_course.cpp", "cxzn_engine", "region_time_courses_bench",
               "BM_RectangleFromStc|BM_ClusterFromVtc"),
    "tensors": ("diffusion/tensor_fit.cpp", "cxzn_engine", "diffusion_bench", "BM_FitTensorsOLS"),
    "mesh": ("surface/morphing/smoothing_pass.cpp", "cxzn_engine", "morphing_bench",
             "BM_Smooth150IterationsOfTheRippledSphere/1/"),
    "distances": ("plugins/group_unmixer/group_ica.cpp", "cxzn_group_unmixer_core", "multivariate_bench",
                  "BM_GroupDistances_20x30_60000/1/"),
}

# Blocks of a page or more moved by HEAP_SHIFT bytes (a multiple of 16) within
# their page, and one block of HEAP_SHIFT bytes held from the first call on,
# which moves the smaller blocks after it. Every block has a 16-byte header
# before it with the underlying block and the size asked for (small blocks
# are not moved one by one: that would spread the many small ones a program
# keeps over far more memory). Built with -fno-builtin, or malloc + memset
# would become a call of calloc itself.
SHIM = r"""
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
extern void* __libc_malloc(size_t);
extern void* __libc_memalign(size_t, size_t);
extern void __libc_free(void*);
static size_t shift_ = (size_t)-1;
static size_t shift(void)
{
    if (shift_ == (size_t)-1) {
        const char* s = getenv("HEAP_SHIFT");
        shift_ = s ? (strtoul(s, 0, 10) & ~(size_t)15) : 0;
        if (shift_)
            (void)__libc_malloc(shift_);
    }
    return shift_;
}
static void* place(void* base, size_t offset, size_t n)
{
    if (!base)
        return 0;
    char* p = (char*)base + offset;
    ((void**)p)[-2] = base;
    ((size_t*)p)[-1] = n;
    return p;
}
static void* aligned(size_t a, size_t n)
{
    if (a < 16)
        a = 16;
    const size_t moved = shift();
    const size_t offset = (16 + (n >= 4096 ? moved : 0) + a - 1) / a * a;
    if (n > SIZE_MAX - offset) {
        errno = ENOMEM;
        return 0;
    }
    return place(__libc_memalign(a, n + offset), offset, n);
}
void* malloc(size_t n) { return aligned(16, n); }
void free(void* p)
{
    if (p)
        __libc_free(((void**)p)[-2]);
}
void* calloc(size_t c, size_t n)
{
    if (n && c > SIZE_MAX / n) {
        errno = ENOMEM;
        return 0;
    }
    void* p = malloc(c * n);
    if (p)
        memset(p, 0, c * n);
    return p;
}
void* realloc(void* p, size_t n)
{
    if (!p)
        return malloc(n);
    void* q = malloc(n);
    if (q) {
        size_t old = ((size_t*)p)[-1];
        memcpy(q, p, old < n ? old : n);
        free(p);
    }
    return q;
}
void* reallocarray(void* p, size_t c, size_t n)
{
    if (n && c > SIZE_MAX / n) {
        errno = ENOMEM;
        return 0;
    }
    return realloc(p, c * n);
}
void* memalign(size_t a, size_t n) { return aligned(a, n); }
void* aligned_alloc(size_t a, size_t n) { return aligned(a, n); }
int posix_memalign(void** out, size_t a, size_t n)
{
    void* p = aligned(a, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n) { return aligned(4096, n); }
void* pvalloc(size_t n) { return aligned(4096, (n + 4095) & ~(size_t)4095); }
size_t malloc_usable_size(void* p) { return p ? ((size_t*)p)[-1] : 0; }
"""


def ninja_commands(build, target):
    out = subprocess.run(["ninja", "-C", build, "-t", "commands", target], capture_output=True, text=True,
                         check=True).stdout
    return out.splitlines()


def compile_command(build, target, source):
    """The target's command for `source`, without ccache, dependency files or its output."""
    stem = os.path.basename(source)
    line = next(c for c in ninja_commands(build, target) if (stem + ".o -c") in c and source in c)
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


def link_command(build, bench):
    """The bench's link command as a list, run from the build folder."""
    line = next(c for c in ninja_commands(build, "bench/" + bench) if (" -o bench/%s " % bench) in c)
    line = re.sub(r"^:\s*&&\s*", "", line)
    line = re.sub(r"\s*&&\s*:\s*$", "", line)
    return shlex.split(line)


def build_variants(build, kernel, folder, tried, no_pch):
    source, target, bench, _ = KERNELS[kernel]
    cc = compile_command(build, target, source)
    built = ALIGN in cc
    toggled = [a for a in cc if a != ALIGN] if built else cc + [ALIGN]
    label = "unaligned" if built else "aligned"
    if tried:
        toggled, label = cc + tried, " ".join(tried)
    if no_pch and "-include" in toggled:
        i = toggled.index("-include")
        toggled = toggled[:i] + toggled[i + 2:]
        label += " no pch"
    link = link_command(build, bench)
    out = link.index("-o")
    programs = {}
    for n, (label, flags) in enumerate((("as built", cc), (label, toggled))):
        obj = os.path.join(folder, "%s_%d.o" % (kernel, n))
        done = subprocess.run(flags + ["-o", obj], cwd=build, capture_output=True, text=True)
        if done.returncode:
            sys.exit(done.stderr)
        for pad in PADS:
            asm = os.path.join(folder, "pad%d.s" % pad)
            with open(asm, "w") as f:
                f.write(".text\n.p2align 6\n" + (".skip %d, 0xcc\n" % pad if pad else ""))
            pad_obj = asm[:-2] + ".o"
            subprocess.run(["as", asm, "-o", pad_obj], check=True)
            program = obj[:-2] + "_%d" % pad
            # The padding and the file right after the bench's object: its
            # definitions come before the libraries'.
            args = link[:out] + ["-o", program] + link[out + 2:]
            first_object = next(i for i, a in enumerate(args) if a.endswith("%s.cpp.o" % bench))
            args[first_object + 1:first_object + 1] = [pad_obj, obj]
            subprocess.run(args, cwd=build, check=True)
            programs[(label, pad)] = program
    return programs


def shim_library(folder):
    c = os.path.join(folder, "heap_shift.c")
    with open(c, "w") as f:
        f.write(SHIM)
    so = os.path.join(folder, "heap_shift.so")
    subprocess.run(["cc", "-O2", "-fno-builtin", "-shared", "-fPIC", c, "-o", so], check=True)
    return so


def run_once(program, kernel, cpu, env=None):
    out = subprocess.run(["taskset", "-c", str(cpu), program, "--benchmark_format=json",
                          "--benchmark_filter=" + KERNELS[kernel][3], "--benchmark_min_time=0.3"],
                         capture_output=True, text=True, check=True, env=env).stdout
    factors = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return {b["name"].split("/real_time")[0].split("/min_time")[0]: b["real_time"] * factors[b["time_unit"]]
            for b in benchmark_runs(out) if b.get("run_type", "iteration") == "iteration"}


def spread(meds):
    return max(meds) / min(meds)


def measure(build, kernel, cpu, shifts, shim, folder, tried, no_pch):
    programs = build_variants(build, kernel, folder, tried, no_pch)
    bench = os.path.join(build, "bench", KERNELS[kernel][2])
    before = os.getloadavg()
    times, shifted = {}, {}
    for _ in range(5):
        for key, program in programs.items():
            for name, ms in run_once(program, kernel, cpu).items():
                times.setdefault((name,) + key, []).append(ms)
        for s in shifts:
            env = dict(os.environ, LD_PRELOAD=shim, HEAP_SHIFT=str(s))
            for name, ms in run_once(bench, kernel, cpu, env).items():
                shifted.setdefault((name, s), []).append(ms)
    after = os.getloadavg()
    print("%s (%s): load average before %.1f %.1f %.1f, after %.1f %.1f %.1f on %d processors; one thread on "
          "processor %d, medians of 5 (ms)" % ((kernel, KERNELS[kernel][0]) + before + after + (os.cpu_count(), cpu)))
    names = sorted({k[0] for k in times})
    labels = sorted({k[1] for k in times}, key=lambda s: s != "as built")
    for name in names:
        print("  " + name)
        for label in labels:
            meds = [statistics.median(times[(name, label, pad)]) for pad in PADS]
            cells = "  ".join("+%2d: %8.4g" % (pad, m) for pad, m in zip(PADS, meds))
            print("    code %-9s %s   slowest/fastest %.3f" % (label, cells, spread(meds)))
        if not shifts:
            continue
        meds = {s: statistics.median(shifted[(name, s)]) for s in shifts}
        slow, fast = max(meds, key=meds.get), min(meds, key=meds.get)
        print("    heap moved 0 .. %d bytes: fastest %.4g (+%d), slowest %.4g (+%d), median %.4g, "
              "slowest/fastest %.3f" % (max(shifts), meds[fast], fast, meds[slow], slow,
                                        statistics.median(meds.values()), meds[slow] / meds[fast]))
    sys.stdout.flush()


def main():
    args = sys.argv[1:]
    cpu, step = 2, 256
    if "--cpu" in args:
        i = args.index("--cpu")
        cpu = int(args[i + 1])
        del args[i:i + 2]
    tried = []
    if "--try" in args:
        i = args.index("--try")
        tried = args[i + 1].split()
        del args[i:i + 2]
    no_pch = "--no-pch" in args
    if no_pch:
        args.remove("--no-pch")
    code_only = "--code-only" in args
    if code_only:
        args.remove("--code-only")
    if "--shift-step" in args:
        i = args.index("--shift-step")
        step = int(args[i + 1])
        del args[i:i + 2]
    if not args or step < 16 or step % 16:
        sys.exit(__doc__ % {"kernels": ", ".join(KERNELS)})
    build = os.path.abspath(args[0])
    kernels = args[1:] or list(KERNELS)
    unknown = [k for k in kernels if k not in KERNELS]
    if unknown:
        sys.exit("unknown kernel %s; the kernels are %s" % (", ".join(unknown), ", ".join(KERNELS)))
    shifts = [] if code_only else list(range(0, 4096, step))
    with tempfile.TemporaryDirectory() as folder:
        shim = shim_library(folder)
        for kernel in kernels:
            measure(build, kernel, cpu, shifts, shim, folder, tried, no_pch)


if __name__ == "__main__":
    main()
