#!/usr/bin/env bash
# Set-up for a Debian 12 machine: installs what is missing, configures and builds.
#   scripts/setup.sh run    build, then start the program
#   scripts/setup.sh test   build, then run every test (OpenGL tests under xvfb-run)
#   scripts/setup.sh build  build only
set -euo pipefail

verb="${1:-build}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CXZN_BUILD_DIR:-$root/build}"
jobs="$(nproc)"

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev libqt6opengl6-dev libqt6openglwidgets6
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libminizip-dev zlib1g-dev qt6-image-formats-plugins
  libgtest-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core
  python3 python3-numpy python3-scipy python3-nibabel python3-pydicom python3-pil python3-vtk9 dcmtk python3-skimage
  clang-14 libclang-rt-14-dev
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
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"

case "$verb" in
  run)
    exec "$build/CerebrixZn"
    ;;
  test)
    cd "$build"
    # One X display for the whole run: OpenGL tests draw on it, widget tests
    # use the offscreen platform.
    xvfb-run -a -s "-screen 0 1600x1200x24" ctest -j "$jobs" --output-on-failure --timeout 900 | tee ctest.log
    # A skipped test checked nothing: every reference tool and module is
    # installed above, so a skip fails the run.
    if grep '(Skipped)$' ctest.log; then
      echo "Tests were skipped (their reason is in $build/Testing/Temporary/LastTest.log)" >&2
      exit 1
    fi
    # The engine tests again, built with address and undefined-behaviour checks.
    asan="$build-sanitize"
    cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCXZN_SANITIZE=ON -DCXZN_BUILD_BENCH=OFF
    cmake --build "$asan" -j "$jobs"
    cd "$asan"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest -L engine -j "$jobs" --output-on-failure --timeout 900
    # Every file reader under the fuzzer for a short bounded time, all at once.
    CXZN_FUZZ_BUILD_DIR="$build-fuzz" bash "$root/fuzz/run_fuzzers.sh" "${CXZN_FUZZ_SECONDS:-15}"
    ;;
  build) ;;
  *)
    echo "usage: $0 run|test|build" >&2
    exit 2
    ;;
esac
