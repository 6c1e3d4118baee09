#!/usr/bin/env bash
# Times karvolin-cli end to end: one run over 1,000 small web pages (merge, then batch) and one
# over a 50 MB hard-wrapped text file. Prints wall time and peak memory (maximum resident set).
#
#   bench/cli_bench.sh [path/to/karvolin-cli]     (default: build/src/cli/karvolin-cli)
set -euo pipefail

cli=${1:-${KARVOLIN_CLI:-build/src/cli/karvolin-cli}}
if [[ ! -x $cli ]]; then
  echo "cli_bench: no karvolin-cli at '$cli' (build it, or pass its path)" >&2
  exit 2
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "cli_bench: needs GNU time (/usr/bin/time; Debian package 'time')" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/karvolin-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# GBK text: 今天的天气很好，我们一起去公园散步。 / 这是一段用来测试排版速度的中文文字 (no line end mark)
sentence=$'\xbd\xf1\xcc\xec\xb5\xc4\xcc\xec\xc6\xf8\xba\xdc\xba\xc3\xa3\xac\xce\xd2\xc3\xc7\xd2\xbb\xc6\xf0\xc8\xa5\xb9\xab\xd4\xb0\xc9\xa2\xb2\xbd\xa1\xa3'
wrapped=$'\xd5\xe2\xca\xc7\xd2\xbb\xb6\xce\xd3\xc3\xc0\xb4\xb2\xe2\xca\xd4\xc5\xc5\xb0\xe6\xcb\xd9\xb6\xc8\xb5\xc4\xd6\xd0\xce\xc4\xce\xc4\xd7\xd6'

# 1,000 pages of about 2.7 KB: head, navigation links, a script, wrapped paragraphs.
mkdir "$work/pages"
body=""
for p in $(seq 12); do
  body+="<p>${wrapped}${wrapped}<br>"$'\r\n'"${wrapped}${sentence}</p>"$'\r\n'
  body+="<a href=\"/n/$p.html\">${wrapped}</a>"$'\r\n'
done
for i in $(seq -w 1000); do
  printf '<html>\r\n<head><title>%s %s</title>\r\n<script>var n = %s;</script></head>\r\n<body>\r\n%s</body></html>\r\n' \
    "$sentence" "$i" "$i" "$body" > "$work/pages/page$i.htm"
done

# A 50 MB text file: lines hard-wrapped at about 70 bytes, paragraphs ending in 。
block=""
for l in $(seq 20); do
  block+="${wrapped}${wrapped}"$'\r\n'
  (( l % 4 == 0 )) && block+="${sentence}${sentence}"$'\r\n'
done
yes "$block" | head -c $((50 * 1024 * 1024)) > "$work/big.txt" || true

measure() {
  local label=$1; shift
  /usr/bin/time -v -o "$work/time.txt" "$cli" "$@" > /dev/null
  local wall rss
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  printf '%-34s wall %-9s peak memory %6.1f MB\n' "$label" "$wall" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
}

pages=("$work"/pages/page*.htm)
echo "karvolin-cli benchmark ($cli)"
echo "  ${#pages[@]} pages, $(du -cb "${pages[@]}" | tail -1 | cut -f1) bytes; big.txt $(stat -c %s "$work/big.txt") bytes"
measure "1,000 pages, merge (-o file)" -o "$work/merged.txt" "${pages[@]}"
measure "1,000 pages, batch" --batch "${pages[@]}"
measure "50 MB text file, merge (-o file)" -o "$work/big-out.txt" "$work/big.txt"
echo "  big.txt result: $(stat -c %s "$work/big-out.txt") bytes"
