#!/bin/sh
# CMake's clang-tidy hook for our targets: runs clang-tidy on our own sources and passes over
# the files that Qt's moc and rcc generate into the build folder, which are not ours to fix.
# Usage: clang-tidy-own-sources.sh BUILD_DIR CLANG_TIDY [ARGS...] SOURCE -- COMPILE...
build_dir="$1"
shift
for arg in "$@"; do
  case "$arg" in
    --) break ;;
    "$build_dir"/*) exit 0 ;;
  esac
done
exec "$@"
