"""Keeps the rest of the machine busy while rows run on processors kept for them.

With CXZN_BUSY_ELSEWHERE=1 and CXZN_CPU naming the kept processors (as taskset
takes them, "12,13" or "12-13"), busy_elsewhere() starts two spinning processes
pinned to each other processor this process may use for the time of its
block, so that more threads run than the machine has processors while the
kept ones stand idle; without them it does nothing.

    with busy_elsewhere():
        ...   # the interleaved runs
"""
import contextlib
import os
import subprocess
import sys


def named_cpus(text):
    wanted = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        wanted.update(range(int(first), int(last or first) + 1))
    return wanted


@contextlib.contextmanager
def busy_elsewhere():
    kept = os.environ.get("CXZN_CPU")
    if not kept or os.environ.get("CXZN_BUSY_ELSEWHERE") != "1":
        yield 0
        return
    others = sorted(set(range(os.cpu_count() or 1)) - named_cpus(kept))
    spinners = []
    try:
        for cpu in others:
            for _ in range(2):
                spinners.append(subprocess.Popen(["taskset", "-c", str(cpu), sys.executable, "-c", "while True: pass"]))
        print(f"busy elsewhere: {len(spinners)} spinning processes on {len(others)} processors")
        yield len(spinners)
    finally:
        for p in spinners:
            p.kill()
        for p in spinners:
            p.wait()
