#!/bin/sh
# Runs every fuzz target of a fuzz build for SECONDS each (default 10) and fails on the first
# crash, sanitizer report or difference between the fast engine and the reference.
#   fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]
# Inputs that fail are kept in BUILD_DIR/fuzz/artifacts/; replay one with
#   BUILD_DIR/fuzz/fuzz_<Name> BUILD_DIR/fuzz/artifacts/<file>
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [SECONDS]" >&2
  exit 2
fi
build=$1
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
corpus=${KARVOLIN_SHARED_DIR:-$here/../../shared}/corpus
artifacts=$build/fuzz/artifacts
names="HtmlToText DeleteUselessInfo SmartParagraphs DeleteBetween TrimLineEdge ReplaceAll"

for name in $names; do
  if [ ! -x "$build/fuzz/fuzz_$name" ]; then
    echo "missing $build/fuzz/fuzz_$name: build the fuzz targets first" >&2
    exit 2
  fi
done
mkdir -p "$artifacts"

status=0
for name in $names; do
  target=$build/fuzz/fuzz_$name
  # A fresh working corpus per run; the shared pages and texts, when present, only seed it.
  work=$(mktemp -d)
  seeds=
  if [ "$name" = HtmlToText ] || [ "$name" = DeleteBetween ]; then
    [ -d "$corpus/gbk-html" ] && seeds="$corpus/gbk-html"
  elif [ "$name" != ReplaceAll ]; then
    [ -d "$corpus/text" ] && seeds="$corpus/text"
  fi
  echo "== $name: $seconds s"
  # shellcheck disable=SC2086 # $seeds is empty or one folder
  if ! "$target" -max_total_time="$seconds" -max_len=4096 -timeout=25 -rss_limit_mb=2048 \
      -dict="$here/karvolin.dict" -artifact_prefix="$artifacts/$name-" -print_final_stats=1 \
      "$work" $seeds; then
    echo "FAILED: $name (inputs kept in $artifacts)" >&2
    status=1
  fi
  rm -rf "$work"
done
exit $status
