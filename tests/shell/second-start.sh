#!/usr/bin/env bash
# The real program started twice: the second start hands its file to the first and ends at
# once with status 0, leaving one running program.
# Usage: second-start.sh KARVOLIN
set -euo pipefail
karvolin=$1
home=$(mktemp -d)
trap 'kill "$first" 2>/dev/null || true; rm -rf "$home"' EXIT
export XDG_RUNTIME_DIR=$home XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=offscreen
chmod 700 "$home"

"$karvolin" &
first=$!
for _ in $(seq 100); do
  [ -S "$home/karvolin.socket" ] && break
  sleep 0.1
done
[ -S "$home/karvolin.socket" ] || { echo "the first start never listened"; exit 1; }

echo "<p>a</p>" > "$home/page.htm"
timeout 20 "$karvolin" "$home/page.htm"
kill -0 "$first" || { echo "the first start ended"; exit 1; }
echo "second start handed over and ended"
