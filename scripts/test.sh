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

# Every tool and library the stages below use, so that none is skipped for want of it: one line
# names what is missing and the command fails.
need_program() {
  command -v "$1" > /dev/null ||
    { echo "test.sh: missing $1 (Debian package $2); scripts/install-deps.sh installs it" >&2; exit 1; }
}
need_library() {
  pkg-config --exists "$1" ||
    { echo "test.sh: missing $1 (Debian package $2); scripts/install-deps.sh installs it" >&2; exit 1; }
}
need_program cmake cmake
need_program ninja ninja-build
need_program g++ g++
need_program pkg-config pkg-config
need_program clang++ clang
need_program clang-tidy clang-tidy
need_program clang-format clang-format
need_program desktop-file-validate desktop-file-utils
need_program groff groff-base
need_program setarch util-linux
need_library Qt6Widgets qt6-base-dev
need_library gtest libgtest-dev
need_library gmock libgmock-dev
need_library benchmark libbenchmark-dev
need_library uchardet libuchardet-dev
need_library libxml-2.0 libxml2-dev
need_library libzip libzip-dev
need_program java default-jre
[ -f /usr/include/pybind11/pybind11.h ] ||
  { echo "test.sh: missing pybind11 (Debian package pybind11-dev); scripts/install-deps.sh installs it" >&2; exit 1; }
need_library python3 python3-dev
/usr/bin/python3 -c 'import dask.bag, distributed' 2> /dev/null ||
  { echo "test.sh: missing Dask for /usr/bin/python3 (Debian packages python3-dask python3-distributed); scripts/install-deps.sh installs them" >&2; exit 1; }
[ -f /usr/share/java/epubcheck.jar ] ||
  { echo "test.sh: missing /usr/share/java/epubcheck.jar (Debian package epubcheck); scripts/install-deps.sh installs it" >&2; exit 1; }
need_library opencc libopencc-dev
need_program opencc opencc
need_program iconv libc-bin

# The corpus tests read ../shared in place; without it they skip, and one line says so at the end.
# The count is of the last test stage that ran.
last_stage=
corpus_note() {
  if [ ! -d ../shared/corpus ] && [ -n "$last_stage" ]; then
    local skipped
    skipped=$(grep -c 'corpus not found beside the project' \
      "$last_stage/Testing/Temporary/LastTest.log" 2> /dev/null || true)
    echo "corpus not found beside the project: ${skipped:-0} tests skipped"
  fi
}
trap corpus_note EXIT

echo "== sanitizer build =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKARVOLIN_SANITIZE=ON \
  -DKARVOLIN_BUILD_TESTS=ON -DKARVOLIN_BUILD_GUI=ON -DKARVOLIN_BUILD_BENCH=OFF \
  -DKARVOLIN_FUZZ=OFF -DKARVOLIN_BUILD_PYTHON=OFF > /dev/null
cmake --build build-asan -j"$jobs"
# Leaks that Qt or the system libraries keep until exit are listed, with a reason, in one file.
last_stage=build-asan
LSAN_OPTIONS="suppressions=$PWD/tests/shell/lsan-suppressions.txt" \
  KARVOLIN_DIFF_SCALE="${KARVOLIN_DIFF_SCALE_ASAN:-0.15}" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -L 'engine|processing|cli|shell'

echo "== fuzzers: regressions, then fixed-seed runs =="
KARVOLIN_JOBS="$jobs" fuzz/build-fuzzers.sh build-fuzz
fuzz/run-fuzzers.sh build-fuzz

echo "== full build and test suite =="
# Every option is passed, so a cache left by another configuration cannot turn tests off.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVOLIN_BUILD_TESTS=ON \
  -DKARVOLIN_BUILD_BENCH=ON -DKARVOLIN_BUILD_GUI=ON -DKARVOLIN_SANITIZE=OFF -DKARVOLIN_FUZZ=OFF \
  -DKARVOLIN_BUILD_PYTHON=ON -DKARVOLIN_CLANG_TIDY=ON > /dev/null
cmake --build build -j"$jobs"
last_stage=build
ctest --test-dir build --output-on-failure -j"$jobs"
