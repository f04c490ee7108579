#!/usr/bin/env bash
# Configures the checked tree in the given folder: clang-14 with
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage, with
# assertions kept, the engine as a shared library. -O2: clang's -O1 leaves
# even std::array's operator[] a call, and with the checks inlined code
# compiles no slower. Its engine tests are the test command's sanitizer pass,
# its fuzz programs the fuzz run; both build from the same compiled engine.
# CXZN_TESTS_PROGRAM names a plain tree's program for the updater tests to
# start, so that the checked tree need not build the whole program.
#   fuzz/checked_tree.sh <build folder>
set -euo pipefail

build="${1:?usage: $0 <build folder>}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS_DEBUG="-O2 ${CXZN_DEBUG_INFO:--g1}" \
  -DCXZN_SANITIZE=ON -DCXZN_FUZZ=ON -DCXZN_BUILD_BENCH=OFF -DCXZN_TESTS_PROGRAM="${CXZN_TESTS_PROGRAM:-}"
