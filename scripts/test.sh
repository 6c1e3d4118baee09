#!/usr/bin/env bash
# Installs what is missing, builds Karvolin and runs every test:
#   1. the engine, processing, CLI and desktop-program tests under AddressSanitizer and
#      UndefinedBehaviorSanitizer (the windows on Qt's offscreen platform),
#   2. each libFuzzer target (fast engine against the naive reference): a replay of the inputs in
#      fuzz/regressions/, then a fixed-seed run of fixed length, so every run gives one verdict,
#   3. the whole suite in an optimised build; its CTest summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs="$(nproc)"

echo "== sanitizer build =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKARVOLIN_SANITIZE=ON \
  -DKARVOLIN_BUILD_TESTS=ON -DKARVOLIN_BUILD_GUI=ON -DKARVOLIN_BUILD_BENCH=OFF \
  -DKARVOLIN_FUZZ=OFF > /dev/null
cmake --build build-asan -j"$jobs"
# Leaks that Qt or the system libraries keep until exit are listed, with a reason, in one file.
LSAN_OPTIONS="suppressions=$PWD/tests/shell/lsan-suppressions.txt" \
  KARVOLIN_DIFF_SCALE="${KARVOLIN_DIFF_SCALE_ASAN:-0.15}" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -L 'engine|processing|cli|shell'

if command -v clang++ > /dev/null && [ -x fuzz/run-fuzzers.sh ]; then
  echo "== fuzzers: regressions, then fixed-seed runs =="
  KARVOLIN_JOBS="$jobs" fuzz/build-fuzzers.sh build-fuzz
  fuzz/run-fuzzers.sh build-fuzz
fi

echo "== full build and test suite =="
# Every option is passed, so a cache left by another configuration cannot turn tests off.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVOLIN_BUILD_TESTS=ON \
  -DKARVOLIN_BUILD_BENCH=ON -DKARVOLIN_BUILD_GUI=ON -DKARVOLIN_SANITIZE=OFF -DKARVOLIN_FUZZ=OFF \
  -DKARVOLIN_CLANG_TIDY=ON > /dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
