#!/usr/bin/python3
"""Times the updater's install step beside python doing comparable work in one run.

Usage: /usr/bin/python3 bench/compare_update_install.py <build folder>
The benchmark writes its package to a temporary path; python then extracts
that archive with zipfile.extractall and hashes it with hashlib.sha256.
"""
import hashlib, json, os, subprocess, sys, tempfile, time, zipfile
from bench_json import benchmark_runs  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build"
with tempfile.TemporaryDirectory() as tmp:
    archive = os.path.join(tmp, "package.zip")
    env = dict(os.environ, CXZN_BENCH_ZIP=archive)
    out = subprocess.run([build + "/bench/update_install_bench", "--benchmark_format=json"], capture_output=True,
                         text=True, env=env, check=True)
    ours = benchmark_runs(out.stdout)[0]["real_time"]
    best = None
    for run in range(3):
        target = os.path.join(tmp, "py%d" % run)
        start = time.perf_counter()
        with open(archive, "rb") as f:
            hashlib.sha256(f.read()).hexdigest()
        with zipfile.ZipFile(archive) as z:
            z.extractall(target)
        took = (time.perf_counter() - start) * 1000
        best = took if best is None else min(best, took)
    print("install (verify, stage, back up, swap): %.0f ms" % ours)
    print("python extractall + sha256:             %.0f ms" % best)
    print("ratio: %.2f (goal: at most 1.5)" % (ours / best))
