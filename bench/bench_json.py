"""The runs of a Google Benchmark program's JSON output, refusing any that failed.

A benchmark that calls SkipWithError still prints a row, with a time of 0:
taken as a time, it would show as a program infinitely faster than its
reference. benchmark_runs stops the comparison with the benchmark's own
message instead.
"""

import json
import sys


def benchmark_runs(text, skipped_ok=False):
    """The "benchmarks" list of `text`; exits naming the first run that failed,
    unless `skipped_ok`, which drops the failed runs instead."""
    runs = json.loads(text)["benchmarks"]
    failed = [b for b in runs if b.get("error_occurred")]
    if failed and not skipped_ok:
        b = failed[0]
        sys.exit(f"{b['name']} failed: {b.get('error_message', 'no message')}")
    return [b for b in runs if not b.get("error_occurred")]
