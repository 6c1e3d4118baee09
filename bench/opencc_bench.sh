#!/usr/bin/env bash
# Times the script conversion of karvolin-cli against the opencc command on the same text: the
# corpus's 三国演义 in UTF-8, repeated to about 27 MB, converted with s2t by `opencc -c s2t` and by
# karvolin-cli --convert=s2t with every formatting flag off (so only the conversion acts), on all
# processors and on one; the outputs must be the same characters. Then a 100 MB GB18030 text with
# s2t and without a conversion: time and peak memory against the text.
#
#   bench/opencc_bench.sh [BUILD_DIR]      (default: build; needs karvolin-cli, opencc, hyperfine)
set -euo pipefail

build=${1:-build}
cli=$build/src/cli/karvolin-cli
[[ -x $cli ]] || { echo "opencc_bench: no $cli (build it first)" >&2; exit 2; }
for program in opencc hyperfine iconv taskset; do
  command -v $program > /dev/null || { echo "opencc_bench: needs $program" >&2; exit 2; }
done
here=$(cd "$(dirname "$0")" && pwd)
novel=${KARVOLIN_SHARED_DIR:-$here/../../shared}/corpus/text/Liangwe-word-frequency-count__sanguoyanyi.txt
[[ -f $novel ]] || { echo "opencc_bench: corpus not found ($novel)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/karvolin-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
iconv -f GB18030 -t UTF-8 "$novel" > "$work/one.txt"
for _ in $(seq 15); do cat "$work/one.txt"; done > "$work/text.txt"
size=$(stat -c %s "$work/text.txt")
plain=(--no-smart-paragraphs --no-indent --no-delete-line-spaces --no-delete-useless
       --no-delete-links --output-encoding=utf-8 --line-ends=lf)

# Mean seconds of a command, by hyperfine.
mean() {
  hyperfine -N -w 1 -r "$1" --export-json "$work/t.json" "$2" > /dev/null 2>&1
  /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$work/t.json"
}
ratio() { /usr/bin/python3 -c "import sys; print(f'{float(sys.argv[1]) / float(sys.argv[2]):.2f}')" "$1" "$2"; }
mbs() { /usr/bin/python3 -c "import sys; print(f'{int(sys.argv[1]) / float(sys.argv[2]) / 1e6:.1f}')" "$1" "$2"; }

opencc -c s2t -i "$work/text.txt" -o "$work/opencc.txt"
"$cli" "${plain[@]}" --convert=s2t "$work/text.txt" > "$work/karvolin.txt"
# A merge ends each result with two line breaks.
if ! cmp -s "$work/opencc.txt" <(head -c "$(stat -c %s "$work/opencc.txt")" "$work/karvolin.txt"); then
  echo "opencc_bench: karvolin-cli's s2t differs from the opencc command's" >&2
  exit 1
fi

echo "s2t on $((size / 1000000)) MB of UTF-8 text ($(nproc) processors)"
t_opencc=$(mean 3 "opencc -c s2t -i $work/text.txt -o $work/opencc.txt")
t_all=$(mean 3 "$cli ${plain[*]} --convert=s2t -o $work/k.txt $work/text.txt")
t_one=$(mean 3 "taskset -c 0 $cli ${plain[*]} --convert=s2t -o $work/k.txt $work/text.txt")
t_none=$(mean 3 "$cli ${plain[*]} -o $work/k.txt $work/text.txt")
echo "  opencc command:               ${t_opencc} s  ($(mbs "$size" "$t_opencc") MB/s)"
echo "  karvolin-cli, all processors: ${t_all} s  ($(mbs "$size" "$t_all") MB/s), $(ratio "$t_opencc" "$t_all")x the command"
echo "  karvolin-cli, one processor:  ${t_one} s  ($(mbs "$size" "$t_one") MB/s), $(ratio "$t_opencc" "$t_one")x the command"
echo "  karvolin-cli, no conversion:  ${t_none} s"

# 100 MB of GB18030 text: linear, and the peak memory against the text.
iconv -f UTF-8 -t GB18030 "$work/text.txt" > "$work/gb.txt"
: > "$work/big.txt"
while [[ $(stat -c %s "$work/big.txt") -lt 100000000 ]]; do cat "$work/gb.txt" >> "$work/big.txt"; done
big=$(stat -c %s "$work/big.txt")
for convert in none s2t; do
  /usr/bin/time -f "%e %M" -o "$work/rss" "$cli" "${plain[@]:0:5}" --convert=$convert "$work/big.txt" > /dev/null
  read -r seconds kb < "$work/rss"
  echo "  $((big / 1000000)) MB GB18030, --convert=$convert: ${seconds} s, peak $((kb / 1024)) MiB ($(ratio "$((kb * 1024))" "$big")x the text)"
done
