#!/usr/bin/env bash
# Builds the fuzz programs of the file readers (clang-14, libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer) in the checked tree the
# test command's sanitizer pass uses (fuzz/checked_tree.sh) and runs every one
# for the given number of seconds, as many at once as the machine has cores.
# Fails when any program reports a finding.
#   fuzz/run_fuzzers.sh 15      the bounded run of the test command
#   fuzz/run_fuzzers.sh 600     a longer run before a release
# Findings are kept in <build>/fuzz-findings, each program's log in <build>/fuzz-logs.
set -euo pipefail

seconds="${1:-15}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CXZN_FUZZ_BUILD_DIR:-$root/build-sanitize}"
# nproc counts OMP_NUM_THREADS as the machine's size: not here.
jobs="$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
bash "$root/fuzz/checked_tree.sh" "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target cxzn_fuzzers

# Seeds are written afresh by the current writers; the corpus each program
# grows is kept between runs in fuzz-corpus.
rm -rf "$build/fuzz-seeds" "$build/fuzz-logs"
mkdir -p "$build/fuzz-seeds" "$build/fuzz-logs" "$build/fuzz-findings" "$build/fuzz-corpus"
"$build/fuzz/cxzn_fuzz_seeds" "$build/fuzz-seeds"
# Scanner files have no writer here, and the project files' writers need a
# whole document: the small files the tests make (real scanner files shipped
# with pydicom, files made like them, and files of the independent writers).
fixtures="$(mktemp -d)"
seed_from() {   # seed_from <fixture script under tests/> <target> <file>...
  local script="$1" target="$2" name
  shift 2
  name="$(basename "$script" .py)"
  mkdir -p "$fixtures/$name" "$build/fuzz-seeds/$target"
  [ -e "$fixtures/$name/.done" ] || {
    /usr/bin/python3 "$root/tests/$script" "$fixtures/$name" 100 >/dev/null 2>&1 || true
    touch "$fixtures/$name/.done"
  }
  for f in "$@"; do
    cp "$fixtures/$name/$f" "$build/fuzz-seeds/$target/" 2>/dev/null || echo "no seed $f for $target"
  done
}
seed_from import/data/dicom_fixtures.py dicom_fuzz explicit_le.dcm implicit_le.dcm big_endian.dcm no_preamble.dcm \
  eight_bit.dcm short.mri three.mri
seed_from import/data/ima_ge_fixtures.py ima_ge_fuzz ima_bad.ima ge_far.MR raw_int32.raw
seed_from import/data/par_fixtures.py philips_par_fuzz phantom_truncated.PAR
seed_from import/data/analyze_fixtures.py analyze_fuzz nib_little.hdr nib_big_endian.hdr
seed_from document/data/project_golden.py project_fuzz v1.fmr v2.fmr v5.fmr v3.dmr v1.dmr short_gradients.dmr
seed_from protocols/data/prt_golden.py prt_fuzz v1.prt v2_volumes.prt v2_msec.prt
seed_from spatial/data/vtc_golden.py vtc_fuzz v1.vtc v2.vtc plain.vdw grad.vdw
seed_from document/data/amr_golden.py amr_fuzz markers.amr three.amr
seed_from import/data/dicom_fixtures.py mosaic_pos_fuzz explicit_le.dcm implicit_le.dcm
# Files of the installed pydicom and nibabel packages, the damaged inputs the
# tests keep, and projects with their companion files.
/usr/bin/python3 "$root/fuzz/outside_seeds.py" "$build/fuzz-seeds" "$fixtures" "$root"
rm -rf "$fixtures"
# Plug-in libraries: the bundled ones whole and cut short as an interrupted
# copy leaves them, the test libraries also with a few bytes changed.
/usr/bin/python3 - "$build/fuzz-seeds/plugin_library_fuzz" "$build"/Plugins/*.so -- "$build"/fuzz/seed-plugins/*.so <<'EOF'
import os, random, sys
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rng = random.Random(112)
changed = False
for path in sys.argv[2:]:
    if path == '--':
        changed = True
        continue
    data = open(path, 'rb').read()
    name = os.path.basename(path)
    def put(suffix, body):
        open(os.path.join(out, name + suffix), 'wb').write(body)
    put('', data)
    for kb in (4, 16, 64, 128):
        if kb * 1024 < len(data):
            put('.cut%d' % kb, data[:kb * 1024])
    put('.cutodd', data[:len(data) * 2 // 3 + 7])
    for k in range(3 if changed else 0):
        body = bytearray(data)
        for _ in range(8):
            body[rng.randrange(len(body))] = rng.randrange(256)
        put('.changed%d' % k, bytes(body))
EOF

targets=()
for program in "$build"/fuzz/*_fuzz; do
  [ -x "$program" ] && targets+=("$(basename "$program")")
done

run_one() {
  local name="$1" build="$2" seconds="$3"
  mkdir -p "$build/fuzz-corpus/$name" "$build/fuzz-seeds/$name"
  # -timeout: one input taking 10 s is a hang; -rss_limit_mb: runaway memory.
  local rc=0
  ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
    "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-findings/$name-" \
    "$build/fuzz-corpus/$name" "$build/fuzz-seeds/$name" >"$build/fuzz-logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$build/fuzz-logs/$name.rc"
}
export -f run_one

echo "Fuzzing ${#targets[@]} readers for ${seconds} s each, ${jobs} at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$build" "$seconds"

passed=0
failed=0
for name in "${targets[@]}"; do
  log="$build/fuzz-logs/$name.log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  rc="$(cat "$build/fuzz-logs/$name.rc" 2>/dev/null || echo missing)"
  if [ "$rc" != 0 ] || [ -z "$runs" ]; then
    failed=$((failed + 1))
    echo "FAILED $name (exit $rc, log $log):"
    grep -E -A40 '==FUZZ FINDING==|ERROR|Test unit written to' "$log" | head -n 60 || tail -n 40 "$log"
  else
    passed=$((passed + 1))
    echo "ok     $name: $runs runs"
  fi
done
echo "fuzz: ${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
