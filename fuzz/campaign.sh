#!/bin/sh
# Open-ended fuzzing, kept out of the test command: runs one target, or every target of
# fuzz/targets.txt one after the other (one core), for MINUTES each with a fresh random seed.
# Each target keeps its working corpus in BUILD_DIR/fuzz/campaign/<name>/ between campaigns.
# An input that makes the engines differ, breaks a property or crashes is written to
# fuzz/regressions/<name>/, so that the test command replays it from then on; that target's run
# ends there.
#   fuzz/campaign.sh TARGET|all MINUTES [BUILD_DIR]     (default BUILD_DIR: build-fuzz)
# Run it with nice on a shared machine.
set -eu

if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET|all MINUTES [BUILD_DIR]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
which=$1
minutes=$2
build=${3:-build-fuzz}
case $minutes in
  '' | *[!0-9]*)
    echo "MINUTES must be a whole number" >&2
    exit 2
    ;;
esac
all=$(grep -E '^[A-Za-z]' "$here/targets.txt" | awk '{print $1}')
if [ "$which" = all ]; then
  names=$all
elif echo "$all" | grep -qx "$which"; then
  names=$which
else
  echo "unknown target $which; one of: all" $all >&2
  exit 2
fi

"$here/build-fuzzers.sh" "$build"
corpus=${KARVOLIN_SHARED_DIR:-$here/../../shared}/corpus

. "$here/target-inputs.sh"
logs=$build/fuzz/campaign-logs
mkdir -p "$logs"

summary=
status=0
for name in $names; do
  work=$build/fuzz/campaign/$name
  regressions=$here/regressions/$name
  mkdir -p "$work" "$regressions"
  seeds=$(seed_folders "$name")
  dict=$(dictionary "$name")
  log=$logs/$name.log
  before=$(ls "$regressions" | wc -l)
  echo "== $name: $minutes min (log $log)"
  outcome=clean
  # shellcheck disable=SC2086 # $seeds holds no, one or several folders
  # One input takes milliseconds: the long timeout only catches hangs, as a niced run on a busy
  # machine can stall for many seconds.
  if ! "$build/fuzz/fuzz_$name" -max_total_time=$((minutes * 60)) -max_len=4096 -timeout=600 \
      -rss_limit_mb=2048 -dict="$dict" -artifact_prefix="$regressions/" \
      -print_final_stats=1 "$work" "$regressions" $seeds > "$log" 2>&1; then
    found=$(ls -t "$regressions" | head -n 1)
    if [ "$(ls "$regressions" | wc -l)" -gt "$before" ]; then
      outcome="FOUND fuzz/regressions/$name/$found"
    else
      outcome="FAILED (see $log)"
    fi
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  line="$name: ${runs:-?} executions, $outcome"
  echo "   $line"
  summary="$summary$line
"
done
echo "== campaign of $minutes min per target"
printf '%s' "$summary"
exit $status
