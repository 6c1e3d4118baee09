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
# Waits for the first start to listen, then for it to answer a start without files (it only
# comes forward), which it does once its windows are up; on a busy machine that can take long,
# so only a first start that never gets there (two minutes) fails here.
ready=0
for _ in $(seq 1200); do
  kill -0 "$first" 2> /dev/null || { echo "the first start ended before it answered"; exit 1; }
  if [ -S "$home/karvolin.socket" ] && timeout 60 "$karvolin" 2> /dev/null; then
    ready=1
    break
  fi
  sleep 0.1
done
[ "$ready" = 1 ] || { echo "the first start never answered"; exit 1; }

echo "<p>a</p>" > "$home/page.htm"
timeout 120 "$karvolin" "$home/page.htm"
kill -0 "$first" || { echo "the first start ended"; exit 1; }
echo "second start handed over and ended"
