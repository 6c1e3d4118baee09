#!/usr/bin/env bash
# Times the main-content mode of karvolin-cli: a generated page of 1 MiB and of 16 MiB (MB/s, the
# ratio of the two times, peak memory against the page), and the corpus's 30 extract/ pages in one
# process on one thread (pages per second; bench/extract-score.py times Readability on the same
# pages in one node process).
#
#   bench/main_content_bench.sh [BUILD_DIR]      (default: build; needs karvolin-cli and
#                                                 make_bench_page, -DKARVOLIN_BUILD_BENCH=ON)
set -euo pipefail

build=${1:-build}
cli=$build/src/cli/karvolin-cli
maker=$build/bench/make_bench_page
for program in "$cli" "$maker"; do
  if [[ ! -x $program ]]; then
    echo "main_content_bench: no $program (configure with -DKARVOLIN_BUILD_BENCH=ON and build)" >&2
    exit 2
  fi
done
command -v hyperfine > /dev/null || { echo "main_content_bench: needs hyperfine" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
extract=${KARVOLIN_SHARED_DIR:-$here/../../shared}/corpus/extract/original

work=$(mktemp -d "${TMPDIR:-/tmp}/karvolin-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$maker" page $((1 << 20)) > "$work/page1.htm"
"$maker" page $((16 << 20)) > "$work/page16.htm"

# Mean seconds of a command, by hyperfine.
mean() {
  hyperfine -N -w 1 -r "$1" --export-json "$work/t.json" "$2" > /dev/null 2>&1
  /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$work/t.json"
}
peak_kb() {
  /usr/bin/time -f %M -o "$work/rss" "$@" > /dev/null
  cat "$work/rss"
}

echo "karvolin-cli --main-content ($cli)"
t1=$(mean 10 "$cli -j1 --main-content $work/page1.htm")
t16=$(mean 5 "$cli -j1 --main-content $work/page16.htm")
for size in 1 16; do
  page=$work/page$size.htm
  bytes=$(stat -c %s "$page")
  t=$t1
  [[ $size == 16 ]] && t=$t16
  rss=$(peak_kb "$cli" -j1 --main-content "$page")
  awk -v s="$size" -v b="$bytes" -v t="$t" -v r="$rss" 'BEGIN {
    printf "  %2d MiB page: %.3f s, %.1f MB/s, peak memory %.1f MB (%.1f x the page)\n",
      s, t, b / t / 1e6, r / 1024, r * 1024 / b }'
done
awk -v a="$t1" -v b="$t16" 'BEGIN { printf "  16 MiB takes %.1f x the time of 1 MiB (linear: 16)\n", b / a }'

if [[ -d $extract ]]; then
  pages=("$extract"/*.html)
  t=$(mean 10 "$cli -j1 --main-content ${pages[*]}")
  awk -v n="${#pages[@]}" -v t="$t" 'BEGIN {
    printf "  %d extract/ pages in one process, one thread: %.3f s, %.0f pages/s\n", n, t, n / t }'
fi
