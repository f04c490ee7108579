#!/usr/bin/env bash
# Set-up for a Debian 12 machine: installs what is missing, configures and builds.
#   scripts/setup.sh run    build, then start the program
#   scripts/setup.sh test   build, then run every test (OpenGL tests under xvfb-run)
#   scripts/setup.sh build  build only
set -euo pipefail

verb="${1:-build}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CXZN_BUILD_DIR:-$root/build}"
# nproc counts OMP_NUM_THREADS as the machine's size: not here.
jobs="$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)"
# Line tables only (-g1) by default: backtraces keep their lines, and the
# build writes and links a fraction of the debug information. CXZN_DEBUG_INFO=-g
# gives the full information for a debugger.
debug_info="${CXZN_DEBUG_INFO:--g1}"

# Prints how long the step that just ended took.
step_start=$SECONDS
step_done() {
  local took=$((SECONDS - step_start))
  printf 'time: %-34s %3dm%02ds\n' "$1" $((took / 60)) $((took % 60))
  step_start=$SECONDS
}

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev libqt6opengl6-dev libqt6openglwidgets6
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libminizip-dev zlib1g-dev qt6-image-formats-plugins
  libgtest-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core
  python3 python3-numpy python3-scipy python3-nibabel python3-pydicom python3-pil python3-vtk9 dcmtk python3-sklearn dcm2niix
  python3-skimage python3-statsmodels python3-mpmath
  clang-14 libclang-rt-14-dev
  python3-dipy python3-mne
  libopenblas0-pthread
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the checkout are hashed relative to it, so another clone of the
# project (CI's, a second work tree) reuses what this one compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# Room for every tree of the test command (program and tests, checked tests
# and fuzz programs, about 10 GB), so a second run finds them all.
max_size="$(ccache --get-config max_size)"
if ! awk -v s="$max_size" 'BEGIN { v = s + 0; u = substr(s, length(s)); exit !(v == 0 || u == "T" || (u == "G" && v >= 20)) }'; then
  ccache --max-size 20G >/dev/null
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $debug_info -DNDEBUG"
cmake --build "$build" -j "$jobs"
step_done "build"

case "$verb" in
  run)
    exec "$build/CerebrixZn"
    ;;
  test)
    cd "$build"
    # One X display for the whole run: OpenGL tests draw on it, widget tests
    # use the offscreen platform. The server never resets: by default it does
    # each time its last client leaves, and a test connecting just then is
    # refused. The X server's own messages are kept and shown when a test fails.
    xvfb-run -a -e "$build/xvfb.log" -s "-screen 0 1600x1200x24 -noreset" \
      ctest -j "$jobs" --output-on-failure --timeout 900 | tee ctest.log || {
      echo "X server messages ($build/xvfb.log):" >&2
      tail -n 40 "$build/xvfb.log" >&2 || true
      exit 1
    }
    # A skipped test checked nothing: every reference tool and module is
    # installed above, so a skip fails the run.
    if grep '(Skipped)$' ctest.log; then
      echo "Tests were skipped (their reason is in $build/Testing/Temporary/LastTest.log)" >&2
      exit 1
    fi
    step_done "tests"
    # The engine tests again, and the fuzz programs of the file readers, from
    # one checked tree: clang with address and undefined-behaviour checks and
    # the fuzzer's coverage (see fuzz/checked_tree.sh). Only the programs it
    # runs are built.
    checked="$build-sanitize"
    CXZN_DEBUG_INFO="$debug_info" CXZN_TESTS_PROGRAM="$build/CerebrixZn" \
      bash "$root/fuzz/checked_tree.sh" "$checked"
    cmake --build "$checked" -j "$jobs" --target cxzn_engine_tests cxzn_fuzzers
    step_done "sanitizer and fuzz build"
    cd "$checked"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest -L engine -j "$jobs" --output-on-failure --timeout 900
    step_done "sanitizer tests"
    # Every file reader under the fuzzer for a short bounded time, as many at
    # once as there are cores.
    CXZN_FUZZ_BUILD_DIR="$checked" CXZN_DEBUG_INFO="$debug_info" \
      bash "$root/fuzz/run_fuzzers.sh" "${CXZN_FUZZ_SECONDS:-15}"
    step_done "fuzz run"
    ;;
  build) ;;
  *)
    echo "usage: $0 run|test|build" >&2
    exit 2
    ;;
esac
