#!/bin/sh
# The fuzz step of the test command, deterministic: for each target in fuzz/targets.txt it
# replays every input in fuzz/regressions/<name>/ (each once made the fast engine and the
# reference differ, or broke a property the target checks, or is a seed), then fuzzes from a
# fixed seed for the fixed number of executions the list gives. The same build gives the same
# verdict on every run; open-ended fuzzing is fuzz/campaign.sh. Fails on the first crash,
# sanitizer report, difference or broken property.
#   fuzz/run-fuzzers.sh BUILD_DIR
# Inputs that fail are kept in BUILD_DIR/fuzz/artifacts/; replay one with
#   BUILD_DIR/fuzz/fuzz_<name> BUILD_DIR/fuzz/artifacts/<file>
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$1
here=$(cd "$(dirname "$0")" && pwd)
corpus=${KARVOLIN_SHARED_DIR:-$here/../../shared}/corpus
artifacts=$build/fuzz/artifacts
seed=${KARVOLIN_FUZZ_SEED:-1207}

. "$here/target-inputs.sh"
targets=$(grep -E '^[A-Za-z]' "$here/targets.txt" | awk '{print $1 ":" $2}')

for entry in $targets; do
  name=${entry%%:*}
  if [ ! -x "$build/fuzz/fuzz_$name" ]; then
    echo "missing $build/fuzz/fuzz_$name: build the fuzz targets first (fuzz/build-fuzzers.sh)" >&2
    exit 2
  fi
done
mkdir -p "$artifacts"

# One input takes milliseconds; the long timeout only catches hangs, so load cannot change
# the verdict.
options="-max_len=4096 -timeout=300 -rss_limit_mb=2048"
# The same inputs on every run: no corpus reload (it is timed), and no address-space
# randomisation, whose addresses reach the mutations through the traced comparisons. Where
# setarch cannot turn it off, comparisons are not traced.
arch=$(uname -m)
fixed=
if setarch "$arch" -R true 2> /dev/null; then
  fixed="setarch $arch -R"
  fuzz_options="-reload=0"
else
  fuzz_options="-reload=0 -use_cmp=0"
fi
status=0
for entry in $targets; do
  name=${entry%%:*}
  runs=${entry#*:}
  target=$build/fuzz/fuzz_$name
  regressions=$here/regressions/$name
  echo "== $name: replay $regressions"
  # shellcheck disable=SC2086 # $options holds several words
  if ! "$target" $options "$regressions"/* > "$artifacts/$name-replay.log" 2>&1; then
    cat "$artifacts/$name-replay.log" >&2
    echo "FAILED: $name replay" >&2
    status=1
    continue
  fi
  echo "   $(grep -c '^Running:' "$artifacts/$name-replay.log") inputs replayed"

  # A fresh working corpus per run, seeded by the regressions and the shared pages or texts.
  work=$(mktemp -d)
  seeds=$(seed_folders "$name")
  dict=$(dictionary "$name")
  echo "== $name: $runs runs from seed $seed"
  # shellcheck disable=SC2086 # $fixed, the options and $seeds hold several words
  if ! $fixed "$target" $options $fuzz_options -seed="$seed" -runs="$runs" -dict="$dict" \
      -artifact_prefix="$artifacts/$name-" -print_final_stats=1 \
      "$work" "$regressions" $seeds > "$artifacts/$name-fuzz.log" 2>&1; then
    tail -n 40 "$artifacts/$name-fuzz.log" >&2
    echo "FAILED: $name (inputs kept in $artifacts)" >&2
    status=1
  else
    grep -E 'DONE|^stat::number_of_executed_units' "$artifacts/$name-fuzz.log" | sed 's/^/   /'
  fi
  rm -rf "$work"
done
exit $status
