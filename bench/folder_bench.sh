#!/usr/bin/env bash
# A folder tree into an output tree, against today's batch of the same files, and a resumed run:
#   bench/folder_bench.sh [KARVOLIN_CLI] [PAGES]
# Builds a scratch tree of PAGES (default 2000) corpus web pages, repeated, in nested folders
# (20 folders of 5 subfolders) under /tmp. Times with hyperfine:
#   batch       the files listed, each result saved beside its input (--batch);
#   tree        -r over the tree into an output tree (--output-dir), from an empty output;
#   resumed     -r --output-dir --skip-unchanged over the unchanged tree, the output made by a
#               first such run.
# Goals: tree at least 90 % of batch's pages per second; resumed at most 5 % of the first run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cli="$(realpath "${1:-$here/build/src/cli/karvolin-cli}")"
count="${2:-2000}"
jobs="${JOBS:-$(nproc)}"
corpus="$here/../shared/corpus"
scratch="$(mktemp -d /tmp/karvolin-folder-bench.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT

mapfile -t sources < <(find "$corpus" -type f -name '*.html' | sort)
for ((i = 0; i < count; i++)); do
  folder="$scratch/tree/part$((i % 20))/sub$((i / 20 % 5))"
  mkdir -p "$folder"
  cp "${sources[i % ${#sources[@]}]}" "$folder/$(printf 'p%05d' "$i").html"
done
bytes=$(du -sb "$scratch/tree" | cut -f1)
echo "$count pages, $((bytes / 1048576)) MiB, in $scratch/tree; -j $jobs"
find "$scratch/tree" -name '*.html' | sort > "$scratch/list"

cd "$scratch"
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$scratch/times.json" \
  --prepare "find $scratch/tree \\( -name '*.txt' -o -name '*.old*' \\) -delete; rm -rf $scratch/out" \
  -n batch "xargs -a $scratch/list -d '\\n' $cli -j $jobs --batch --name-from=file > /dev/null" \
  -n tree "$cli -j $jobs -r --output-dir=out --name-from=file tree > /dev/null"

rm -rf "$scratch/out2"
/usr/bin/time -o "$scratch/first.time" -f '%e' "$cli" -j "$jobs" -r --output-dir=out2 \
  --skip-unchanged --name-from=file tree 2>&1 > /dev/null | tail -1
first=$(tail -1 "$scratch/first.time")
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$scratch/resumed.json" \
  -n resumed "$cli -j $jobs -r --output-dir=out2 --skip-unchanged --name-from=file tree > /dev/null 2>&1"
"$cli" -j "$jobs" -r --output-dir=out2 --skip-unchanged --name-from=file tree 2>&1 > /dev/null | tail -1

python3 - "$scratch/times.json" "$scratch/resumed.json" "$count" "$first" <<'PY'
import json, sys
times = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
resumed = json.load(open(sys.argv[2]))["results"][0]["median"]
count, first = int(sys.argv[3]), float(sys.argv[4])
for name, median in times.items():
    print(f"{name:8} median {median:.3f} s, {count / median:.0f} pages/s")
print(f"tree / batch pages per second: {times['batch'] / times['tree'] * 100:.1f} % (goal >= 90 %)")
print(f"first --skip-unchanged run {first:.3f} s; resumed median {resumed:.3f} s = "
      f"{resumed / first * 100:.1f} % (goal <= 5 %)")
PY
