#!/bin/sh
# Configures and builds the libFuzzer targets (clang, sanitizers, no tests or programs).
#   fuzz/build-fuzzers.sh [BUILD_DIR]     (default: build-fuzz)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKARVOLIN_FUZZ=ON -DKARVOLIN_BUILD_TESTS=OFF -DKARVOLIN_BUILD_BENCH=OFF \
  -DKARVOLIN_BUILD_GUI=OFF > /dev/null
cmake --build "$build" -j"${KARVOLIN_JOBS:-$(nproc)}"
