#!/usr/bin/env bash
# Saving under stress: two batches over one folder at once, then batches interrupted at random
# moments (SIGINT, SIGTERM, SIGHUP, SIGKILL), among planted links, a FIFO and a folder with
# result names.
# After each step: every input, earlier result and link target is intact (hashes), nothing saved
# was lost (one more file per saved result), every named result is whole (its hash is one of an
# uninterrupted run's results), every printed name exists, and no temporary file remains after a
# clean interruption.
#
# Where an interruption lands depends on timing, so every check is an invariant that holds
# wherever it lands: the same build gives the same verdict on any machine, at any load.
#
#   tests/stress/saving-stress.sh KARVOLIN_CLI [FILES] [INTERRUPTIONS] [SEED]
#
# CTest runs it small; before resolving saving work, run it with e.g. 400 files and 40
# interruptions to search harder.
set -uo pipefail

cli="$1"
files="${2:-30}"
interruptions="${3:-6}"
RANDOM="${4:-2026}"

work="$(mktemp -d "${TMPDIR:-/tmp}/karvolin-stress-XXXXXX")"
trap '[ "${KEEP_STRESS_FOLDER:-0}" = 1 ] || rm -rf "$work"' EXIT
failures=0
step="two batches at once"
fail() {
  echo "FAIL ($step): $*" >&2
  failures=$((failures + 1))
}

in="$work/in"
mkdir "$in"
# Titles repeat every five pages, so most results meet a name that is already taken.
for i in $(seq 1 "$files"); do
  printf '<html><title>T%d</title><body><p>page %d</p>%s</body></html>\n' \
    $((i % 5)) "$i" "$(head -c $((i * 97 % 3000)) /dev/zero | tr '\0' 'x')" > "$in/p$i.htm"
done
printf 'an earlier result\r\n' > "$in/T0.txt"
printf 'the victim\n' > "$work/victim"
ln -s "$work/victim" "$in/T1.txt"
mkfifo "$in/T2.txt"
mkdir "$in/T3.txt"
ln -s /nowhere/at/all "$in/T4.txt"

# Content hashes of every regular file, one line per name ("HASH  PATH"). A save only adds
# names of a file (a backup is a hard link), so the hashes before are a part of those after.
hashes() { find "$in" "$work/victim" -type f -exec sha256sum {} + | sort; }
inode_count() { find "$in" -type f -printf '%i\n' | sort -u | wc -l; }
temporary_files() { find "$in" -name '.karvolin-*' | wc -l; }

# Checks that every hash of the list in $1 is still present, every name printed into the files
# after $2 exists as a regular file, and the hostile entries are as they were.
check_kept() {
  local before="$1"
  shift
  local missing
  missing="$(comm -23 <(cut -d' ' -f1 "$before") <(hashes | cut -d' ' -f1))"
  if [ -n "$missing" ]; then
    fail "earlier files lost: $(grep -F "$missing" "$before" | cut -d' ' -f3- | tr '\n' ' ')"
    [ "${KEEP_STRESS_FOLDER:-0}" = 1 ] && cp "$before" "$work/lost-before" && hashes > "$work/lost-after"
  fi
  local out
  for out in "$@"; do
    while IFS= read -r name; do
      [ -f "$name" ] && [ ! -L "$name" ] || fail "printed name '$name' is no saved file"
    done < "$out"
  done
  [ "$(cat "$work/victim")" = "the victim" ] || fail "a link target was written"
  [ -p "$in/T2.txt" ] || fail "the FIFO was replaced"
  [ -d "$in/T3.txt" ] || fail "the folder was replaced"
}

pages=("$in"/p*.htm)

# What an uninterrupted run saves, in a folder of its own: every result of this script, whole,
# has one of these hashes (or is the earlier result planted above).
reference="$work/reference"
mkdir "$reference"
cp "${pages[@]}" "$reference/"
"$cli" --batch --name-from=title "$reference"/p*.htm > /dev/null 2>&1 ||
  fail "uninterrupted reference batch failed"
"$cli" --batch --name-from=title --keep-title "$reference"/p*.htm > /dev/null 2>&1 ||
  fail "uninterrupted reference batch (--keep-title) failed"
{
  printf 'an earlier result\r\n' | sha256sum | cut -d' ' -f1
  find "$reference" -type f ! -name '*.htm' -exec sha256sum {} + | cut -d' ' -f1
} | sort -u > "$work/whole"

# Every file a save named (results and their backups) is a whole result. One hashing pass and
# one lookup for all of them: the folder grows by a batch each round.
check_whole() {
  local name
  while IFS= read -r name; do
    fail "'$name' is no whole result"
  done < <(find "$in" -type f ! -name 'p*.htm' ! -name '.karvolin-*' -exec sha256sum {} + |
    awk 'NR == FNR { whole[$1] = 1; next } !($1 in whole) { sub(/^[^ ]+  /, ""); print }' \
      "$work/whole" -)
}

# 1. Two batches at once (the second keeps the title line, so its results differ).
hashes > "$work/before"
start="$(inode_count)"
"$cli" --batch --name-from=title "${pages[@]}" > "$work/out1" 2> "$work/err1" &
first=$!
"$cli" --batch --name-from=title --keep-title "${pages[@]}" > "$work/out2" 2> "$work/err2" &
second=$!
wait "$first" || fail "first batch: exit $? ($(cat "$work/err1"))"
wait "$second" || fail "second batch: exit $? ($(cat "$work/err2"))"
check_kept "$work/before" "$work/out1" "$work/out2"
check_whole
printed=$(($(wc -l < "$work/out1") + $(wc -l < "$work/out2")))
[ "$printed" -eq $((2 * files)) ] || fail "printed $printed names for $((2 * files)) results"
[ "$(inode_count)" -eq $((start + 2 * files)) ] ||
  fail "$((start + 2 * files)) files expected, $(inode_count) on disk"
[ "$(temporary_files)" -eq 0 ] || fail "temporary files left by the concurrent batches"

# 2. Batches interrupted at random moments.
signals=(INT TERM KILL HUP)
interrupted=0
for round in $(seq 1 "$interruptions"); do
  signal="${signals[$((round % 4))]}"
  step="round $round, SIG$signal"
  hashes > "$work/before"
  start="$(inode_count)"
  # Started directly (no subshell), so the signal reaches the program itself.
  "$cli" --batch --name-from=title "${pages[@]}" > "$work/out" 2> "$work/err" &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 150 + 5)))"
  kill -s "$signal" "$pid" 2> /dev/null
  wait "$pid"
  status=$?
  case "$signal" in
    INT) expected=130 ;;
    TERM) expected=143 ;;
    HUP) expected=129 ;;
    KILL) expected=137 ;;
  esac
  [ "$status" -eq "$expected" ] && interrupted=$((interrupted + 1))
  [ "$status" -eq "$expected" ] || [ "$status" -eq 0 ] ||
    fail "round $round ($signal): exit $status ($(cat "$work/err"))"
  check_kept "$work/before" "$work/out"
  check_whole
  saved=$(($(inode_count) - start))
  printed="$(wc -l < "$work/out")"
  if [ "$signal" = KILL ]; then
    # A group's names are claimed first and printed after, so a kill can leave up to a group
    # (64 results) saved but not yet printed; never a printed name without its file.
    [ "$saved" -ge "$printed" ] && [ "$saved" -le $((printed + 64)) ] ||
      fail "round $round ($signal): $saved saved, $printed printed"
    left="$(temporary_files)"
    if [ "$left" -ne 0 ]; then
      # Only a kill inside the few system calls that swap a replacement in can leave one.
      echo "note: round $round: SIGKILL left $left temporary file(s) mid-replacement" >&2
      find "$in" -name '.karvolin-*' -delete
    fi
  else
    [ "$saved" -eq "$printed" ] || fail "round $round ($signal): $saved saved, $printed printed"
    [ "$(temporary_files)" -eq 0 ] || fail "round $round ($signal): temporary files left"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "saving stress: $failures failure(s)" >&2
  exit 1
fi
echo "saving stress: $files files, two concurrent batches, $interrupted of $interruptions runs" \
  "interrupted mid-batch: all kept"
