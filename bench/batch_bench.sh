#!/usr/bin/env bash
# Batch against merge on many real pages, and one worker against several:
#   bench/batch_bench.sh [KARVOLIN_CLI] [PAGES]
# Builds a scratch folder of PAGES (default 2000) corpus web pages, repeated, under /tmp; then
# times with hyperfine a merge and a batch (names from the input, so every run writes the same
# files) at -j 1 and -j 2, and reports pages per second, the peak memory of each and the ratios.
# The -j 1 runs keep to one processor: on a VM an unpinned single thread that the scheduler moves
# between processors can take half as long again, which would flatter the -j 2 ratio.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cli="$(realpath "${1:-$here/build/src/cli/karvolin-cli}")"
count="${2:-2000}"
corpus="$here/../shared/corpus"
scratch="$(mktemp -d /tmp/karvolin-batch-bench.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT

mapfile -t sources < <(find "$corpus" -type f -name '*.html' | sort)
mkdir -p "$scratch/pages"
for ((i = 0; i < count; i++)); do
  cp "${sources[i % ${#sources[@]}]}" "$scratch/pages/$(printf 'p%05d' "$i").html"
done
bytes=$(du -sb "$scratch/pages" | cut -f1)
echo "$count pages, $((bytes / 1048576)) MiB, in $scratch/pages"
clean="rm -f $scratch/pages/*.txt $scratch/pages/*.old*"

one=""
command -v taskset > /dev/null && one="taskset -c 0"

cd "$scratch/pages"
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$scratch/times.json" \
  --prepare "$clean" \
  -n "merge -j1" "$one $cli -j 1 p*.html > /dev/null" \
  -n "merge -j2" "$cli -j 2 p*.html > /dev/null" \
  -n "batch -j1" "$one $cli -j 1 --batch --name-from=file p*.html > /dev/null" \
  -n "batch -j2" "$cli -j 2 --batch --name-from=file p*.html > /dev/null"

echo
printf '%-10s %9s %10s %12s\n' run "median s" "pages/s" "peak MiB"
python3 - "$scratch/times.json" "$count" > "$scratch/medians.txt" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
for r in data["results"]:
    print(r["command"], r["median"], int(sys.argv[2]) / r["median"])
PY
while read -r name jobs median rate; do
  eval "$clean"
  case "$name" in
    merge) args=(-j "${jobs#-j}") ;;
    batch) args=(-j "${jobs#-j}" --batch --name-from=file) ;;
  esac
  peak=$(/usr/bin/time -f '%M' "$cli" "${args[@]}" p*.html 2>&1 > /dev/null | tail -1)
  printf '%-10s %9.3f %10.0f %12.1f\n' "$name $jobs" "$median" "$rate" "$(echo "$peak / 1024" | bc -l)"
done < <(sed 's/^\(merge\|batch\) /\1 /' "$scratch/medians.txt")

awk '{ rate[$1 " " $2] = $4; time[$1 " " $2] = $3 }
  END {
    printf "batch -j2 / -j1 pages per second: %.2fx\n", rate["batch -j2"] / rate["batch -j1"]
    printf "merge -j2 / -j1 pages per second: %.2fx\n", rate["merge -j2"] / rate["merge -j1"]
    printf "batch / merge time at -j1: %.2fx, at -j2: %.2fx\n", time["batch -j1"] / time["merge -j1"],
      time["batch -j2"] / time["merge -j2"]
  }' "$scratch/medians.txt"
