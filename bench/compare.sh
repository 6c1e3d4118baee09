#!/usr/bin/env bash
# karvolin-cli side by side with two other web-page-to-text converters, timed by hyperfine in one
# session on the same inputs:
#   - a 16 MiB GBK forum-like page (the engine benchmarks' page; 1 MiB too, for linearity),
#   - 2,000 real pages (the corpus's GBK pages repeated), karvolin-cli in merge mode.
# Peers: html-to-text 9 from npm (one node process, GBK through iconv-lite) and `w3m -dump`
# (one process per page). Prints a table: median time, MB/s, pages per second, peak memory, and
# how many times faster karvolin-cli (defaults) is than each peer.
#
#   bench/compare.sh [path/to/karvolin-cli]
#   RUNS=7 nice -n -5 bench/compare.sh     (runs per karvolin-cli command; higher priority as root)
#   PEER_RUNS=5 (runs per peer command), PAGES=500 (fewer pages), BASELINE_CLI=old/karvolin-cli
#
# Installs what is missing: nodejs, npm, w3m, hyperfine and GNU time from Debian; html-to-text
# and iconv-lite with npm into a scratch folder under $XDG_CACHE_HOME (never into the project).
# Without a path, builds karvolin-cli and the page maker in build-bench/ (Release), or takes
# them from BUILD_DIR.
set -euo pipefail

runs=${RUNS:-5}
pages=${PAGES:-2000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}  # where the page maker is (and karvolin-cli, unless given)
corpus="$root/../shared/corpus/gbk-html"

# --- tools ----------------------------------------------------------------------------------
missing=()
command -v node > /dev/null || missing+=(nodejs)
command -v npm > /dev/null || missing+=(npm)
command -v w3m > /dev/null || missing+=(w3m)
command -v hyperfine > /dev/null || missing+=(hyperfine)
[[ -x /usr/bin/time ]] || missing+=(time)
command -v python3 > /dev/null || missing+=(python3)
if ((${#missing[@]} > 0)); then
  echo "compare: installing ${missing[*]}" >&2
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}" > /dev/null
fi

scratch="${XDG_CACHE_HOME:-$HOME/.cache}/karvolin-bench"
mkdir -p "$scratch/npm"
if [[ ! -d $scratch/npm/node_modules/html-to-text || ! -d $scratch/npm/node_modules/iconv-lite ]]; then
  echo "compare: installing html-to-text 9 and iconv-lite into $scratch/npm" >&2
  (cd "$scratch/npm" && npm install --silent --no-audit --no-fund html-to-text@9 iconv-lite > /dev/null)
fi
# Converts each file named in the list file (one path a line), GBK in, GBK out, to stdout.
cat > "$scratch/npm/convert.js" << 'JS'
const fs = require('fs');
const iconv = require('iconv-lite');
const { convert } = require('html-to-text');
const files = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
for (const file of files) {
  const text = convert(iconv.decode(fs.readFileSync(file), 'gbk'));
  process.stdout.write(iconv.encode(text + '\n', 'gbk'));
}
JS
npm_version=$(node -p "require('$scratch/npm/node_modules/html-to-text/package.json').version")

# --- karvolin-cli and the inputs ------------------------------------------------------------
cli=${1:-}
maker="$build/bench/make_bench_page"
if [[ -z $cli || ! -x $maker ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVOLIN_BUILD_GUI=OFF \
    -DKARVOLIN_BUILD_TESTS=OFF -DKARVOLIN_BUILD_BENCH=ON > /dev/null
  cmake --build "$build" -j2 --target karvolin-cli make_bench_page > /dev/null
fi
cli=${cli:-$build/src/cli/karvolin-cli}
cli=$(realpath "$cli")

work=$(mktemp -d "${TMPDIR:-/tmp}/karvolin-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$maker" page $((16 << 20)) > "$work/page16.htm"
"$maker" page $((1 << 20)) > "$work/page1.htm"
echo "$work/page16.htm" > "$work/page16.list"

mapfile -t originals < <(find "$corpus" -maxdepth 1 -type f -name '*.htm*' | sort)
if ((${#originals[@]} == 0)); then
  echo "compare: no GBK pages in $corpus" >&2
  exit 2
fi
# Short names relative to $work, where the commands run: 2,000 long paths would pass the
# kernel's limit for one argument of hyperfine. Each keeps its page's .htm or .html.
mkdir "$work/p"
pages_bytes=0
for ((i = 0; i < pages; i++)); do
  src=${originals[i % ${#originals[@]}]}
  printf -v name 'p/%04d.%s' "$i" "${src##*.}"
  cp "$src" "$work/$name"
  echo "$name" >> "$work/pages.list"
  pages_bytes=$((pages_bytes + $(stat -c %s "$src")))
done
cd "$work"

html_only=(--no-delete-useless --no-smart-paragraphs --no-indent)
jobs=""
# Files converted ahead on worker threads, where this karvolin-cli has the option.
help=$("$cli" --help)
if [[ $help == *--jobs* ]]; then jobs="--jobs=$(nproc)"; fi
all_pages=$(tr '\n' ' ' < "$work/pages.list")

# --- the runs -------------------------------------------------------------------------------
# One line a command: runs | name | input | bytes | pages | command. The peers take seconds a
# run, so they run PEER_RUNS times (default 3); karvolin-cli runs RUNS times.
peer_runs=${PEER_RUNS:-3}
{
  for input in 16MiB 1MiB; do
    bytes=$((${input%MiB} << 20))
    file="$work/page${input%MiB}.htm"
    echo "$runs|karvolin-cli, defaults|$input|$bytes|1|$cli $file"
    echo "$runs|karvolin-cli, HTML to text only|$input|$bytes|1|$cli ${html_only[*]} $file"
  done
  echo "$runs|karvolin-cli, defaults, merge${jobs:+ $jobs}|pages|$pages_bytes|$pages|$cli $jobs $all_pages"
  # An older build side by side, to show what a change gained: BASELINE_CLI=path.
  if [[ -n ${BASELINE_CLI:-} ]]; then
    base=$(realpath "$BASELINE_CLI")
    echo "$runs|baseline karvolin-cli, defaults|16MiB|$((16 << 20))|1|$base $work/page16.htm"
    echo "$runs|baseline karvolin-cli, HTML to text only|16MiB|$((16 << 20))|1|$base ${html_only[*]} $work/page16.htm"
    echo "$runs|baseline karvolin-cli, defaults, merge|pages|$pages_bytes|$pages|$base $all_pages"
  fi
  echo "$peer_runs|html-to-text $npm_version (node)|16MiB|$((16 << 20))|1|node $scratch/npm/convert.js $work/page16.list"
  echo "$peer_runs|w3m -dump|16MiB|$((16 << 20))|1|w3m -dump -T text/html -I GBK -O GBK $work/page16.htm"
  echo "$peer_runs|html-to-text $npm_version (node)|pages|$pages_bytes|$pages|node $scratch/npm/convert.js $work/pages.list"
  echo "$peer_runs|w3m -dump|pages|$pages_bytes|$pages|bash -c 'while read -r f; do w3m -dump -T text/html -I GBK -O GBK \"\$f\"; done < $work/pages.list'"
} > "$work/commands.tsv"

echo "compare: hyperfine, $runs runs per karvolin-cli command and $peer_runs per peer" \
  "(this takes some minutes)" >&2
n=0
while IFS='|' read -r count name input _ _ command; do
  # One command per hyperfine call, so that each has its own run count; all in this session.
  # Warming up the cache is needed for the short runs only.
  warmup=1
  ((count == peer_runs)) && warmup=0
  # Its warnings about a busy machine go to a file; shown only when it fails.
  if ! hyperfine -N --warmup "$warmup" --runs "$count" --style none \
    --export-json "$work/time$n.json" -n "$name [$input]" "$command" > /dev/null \
    2> "$work/hyperfine$n.err"; then
    cat "$work/hyperfine$n.err" >&2
    exit 1
  fi
  # Peak memory: the maximum resident set of one more run.
  /usr/bin/time -f '%M' -o "$work/rss$n" bash -c "$command" > /dev/null
  n=$((n + 1))
done < "$work/commands.tsv"

python3 - "$work" "$pages" << 'PY'
import json, statistics, sys
work = sys.argv[1]
rows = [line.rstrip('\n').split('|', 5) for line in open(f"{work}/commands.tsv") if line.strip()]
medians, cpu, rss = [], [], []
for n in range(len(rows)):
    result = json.load(open(f"{work}/time{n}.json"))["results"][0]
    medians.append(statistics.median(result["times"]))
    cpu.append(result["user"] + result["system"])
    rss.append(int(open(f"{work}/rss{n}").read().split()[0]))
def reference(input_):
    for (_, name, inp, *_), t in zip(rows, medians):
        if inp == input_ and name.startswith("karvolin-cli, defaults"):
            return t
titles = {"16MiB": "16 MiB page", "1MiB": "1 MiB page", "pages": f"{sys.argv[2]} corpus pages"}
print("| input | program | median time | CPU time (user+sys) | MB/s | pages/s | peak memory |"
      " karvolin-cli (defaults) faster by |")
print("|---|---|---|---|---|---|---|---|")
for (_, name, inp, size, count, _), t, c, kb in zip(rows, medians, cpu, rss):
    size, count = int(size), int(count)
    ratio = "" if name.startswith("karvolin-cli") else f"{t / reference(inp):.1f}×"
    print(f"| {titles[inp]} ({size / 1e6:.1f} MB) | {name} | {t * 1000:,.0f} ms | {c * 1000:,.0f} ms |"
          f" {size / 1e6 / t:,.1f} | {count / t:,.1f} | {kb / 1024:,.0f} MiB | {ratio} |")
t16 = {n: t for (_, n, inp, *_), t in zip(rows, medians) if inp == "16MiB"}
t1 = {n: t for (_, n, inp, *_), t in zip(rows, medians) if inp == "1MiB"}
print()
for n in t1:
    print(f"{n}: 16 MiB takes {t16[n] / t1[n]:.1f}× the time of 1 MiB")
PY
echo
echo "hyperfine $(hyperfine --version | cut -d' ' -f2), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)," \
  "node $(node --version), $(w3m -version | head -1 | cut -d, -f1), karvolin-cli $("$cli" --version | cut -d' ' -f2)"
