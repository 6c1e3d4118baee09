#!/usr/bin/env bash
# The threaded parts under ThreadSanitizer: the formatting pass's chunk pool, the run-ahead pool,
# the ordered run, the group saving of a batch and the script conversion's pieces (one OpenCC
# converter read by every thread). Too slow for scripts/test.sh; run it before
# resolving threading work:
#   1. builds the processing and CLI tests and karvolin-cli with -fsanitize=thread (build-tsan),
#   2. runs every test labelled processing or cli once,
#   3. repeats the threaded tests (KARVOLIN_TSAN_REPEAT times, 3 unless told),
#   4. converts a few hundred corpus pages with karvolin-cli: a batch at -j 3 named by title,
#      then a merge and a JSON-lines stream at -j 4, each checked against the same at -j 1.
# Any report, in a test or in a program a test starts, fails the stage; the last line is the
# verdict.
#
#   tests/stress/thread-sanitizer.sh [BUILD_FOLDER]
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root="$PWD"
build="${1:-build-tsan}"
jobs="$(nproc)"
repeat="${KARVOLIN_TSAN_REPEAT:-3}"
pages="${KARVOLIN_TSAN_PAGES:-300}"
corpus="${KARVOLIN_SHARED_DIR:-$root/../shared}/corpus"
started=$SECONDS

work="$(mktemp -d "${TMPDIR:-/tmp}/karvolin-tsan-XXXXXX")"
trap '[ "${KEEP_TSAN_FOLDER:-0}" = 1 ] || rm -rf "$work"' EXIT
mkdir "$work/reports"
failures=()
fail() {
  echo "FAIL: $*" >&2
  failures+=("$*")
}

verdict() {
  local minutes=$(((SECONDS - started) / 60)) seconds=$(((SECONDS - started) % 60))
  # Every process writes its reports into the reports folder, also those whose exit status no
  # test looks at.
  local reports
  reports=$(find "$work/reports" -type f | wc -l)
  if [ "$reports" -ne 0 ]; then
    for report in "$work/reports"/*; do
      echo "---- $(basename "$report") ----" >&2
      cat "$report" >&2
    done
    fail "$reports process(es) reported by ThreadSanitizer"
  fi
  if [ "${#failures[@]}" -ne 0 ]; then
    echo "thread sanitizer: FAILED (${#failures[@]} step(s): ${failures[*]}) after" \
      "${minutes}m${seconds}s"
    exit 1
  fi
  echo "thread sanitizer: CLEAN, no report in the processing and CLI tests, $repeat repetitions" \
    "of the threaded tests and a $pages-page batch and merge, after ${minutes}m${seconds}s"
  exit 0
}

echo "== build ($build) =="
# Every option is passed, so a cache left by another configuration cannot change the build.
if ! nice cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -g -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DKARVOLIN_SANITIZE=OFF \
  -DKARVOLIN_BUILD_TESTS=ON -DKARVOLIN_BUILD_GUI=OFF -DKARVOLIN_BUILD_BENCH=OFF \
  -DKARVOLIN_FUZZ=OFF -DKARVOLIN_BUILD_PYTHON=OFF -DKARVOLIN_CLANG_TIDY=OFF \
  > "$work/configure.log"; then
  cat "$work/configure.log" >&2
  fail "configure"
  verdict
fi
# Only what the stage runs: the other tests are never started here.
if ! nice cmake --build "$build" -j"$jobs" \
  --target karvolin_processing_tests karvolin_cli_tests karvolin-cli; then
  fail "build"
  verdict
fi
processing_tests="$build/tests/processing/karvolin_processing_tests"
cli_tests="$build/tests/cli/karvolin_cli_tests"
cli="$build/src/cli/karvolin-cli"

# A report ends the process with status 66 (no test expects that status) and is also written to
# a file of its own. The suppressions list what uninstrumented system libraries do.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 exitcode=66 history_size=4
  log_path=$work/reports/tsan
  suppressions=$root/tests/stress/thread-sanitizer-suppressions.txt"

echo "== processing and CLI tests =="
if ! nice ctest --test-dir "$build" --output-on-failure -j"$jobs" -L 'processing|cli'; then
  fail "ctest -L 'processing|cli'"
fi

echo "== threaded tests, $repeat repetitions =="
# Each run repeats in one process, so the sanitizer's history spans the repetitions; the fixed
# shuffle seed varies the order from one repetition to the next, the same way every time.
run_repeated() {
  local binary="$1" filter="$2"
  echo "-- $(basename "$binary") --gtest_filter=$filter"
  if ! nice "$binary" --gtest_filter="$filter" --gtest_repeat="$repeat" --gtest_shuffle \
    --gtest_random_seed=2026 --gtest_brief=1 > "$work/repeat.log" 2>&1; then
    tail -n 60 "$work/repeat.log" >&2
    fail "$(basename "$binary") $filter"
  fi
}
run_repeated "$processing_tests" \
  "RunConversion.*:OrderedAhead.*:FormatText*:BatchSave*:SafeSave*:CorpusRun.*:PosixFileSystemTest.ABatch*:ChineseScript.*"
# The CLI tests run the program at its default of one job per processor. The whole-corpus
# comparison of jobs ran above; it takes minutes under the sanitizer, so it is not repeated.
run_repeated "$cli_tests" \
  "CliEndToEnd*:CliRun*:CliSaving*:CliResume*:CliJsonLines*-CliEndToEnd.ParallelRunsEqualOneThread"

echo "== karvolin-cli on $pages corpus pages =="
# The corpus's pages copied round after round into one folder: the titles repeat, so most
# results of the batch meet a name that an earlier one took.
mkdir -p "$work/batch"
mapfile -t sources < <(find "$corpus" -type f \( -name '*.htm' -o -name '*.html' \) | sort)
if [ "${#sources[@]}" -eq 0 ]; then
  fail "no pages in $corpus"
  verdict
fi
inputs=()
for i in $(seq 1 "$pages"); do
  source="${sources[$(((i - 1) % ${#sources[@]}))]}"
  copy="$work/batch/$(printf '%04d' "$i")-$(basename "$source")"
  cp "$source" "$copy"
  inputs+=("$copy")
done

if nice "$cli" -j 3 --batch --name-from=title "${inputs[@]}" > "$work/batch.out" \
  2> "$work/batch.err"; then
  saved="$(wc -l < "$work/batch.out")"
  [ "$saved" -eq "$pages" ] || fail "the batch printed $saved names for $pages pages"
else
  status=$?
  tail -n 20 "$work/batch.err" >&2
  fail "batch at -j 3: exit $status"
fi

if nice "$cli" -j 4 -o "$work/merge-4.txt" "${inputs[@]}" 2> "$work/merge-4.err"; then
  if nice "$cli" -j 1 -o "$work/merge-1.txt" "${inputs[@]}" 2> "$work/merge-1.err"; then
    cmp -s "$work/merge-4.txt" "$work/merge-1.txt" || fail "the merge at -j 4 differs from -j 1"
  else
    fail "merge at -j 1: exit $?"
  fi
else
  status=$?
  tail -n 20 "$work/merge-4.err" >&2
  fail "merge at -j 4: exit $status"
fi

# The same pages as a JSON-lines stream at -j 4 against -j 1.
for i in "${!inputs[@]}"; do
  printf '{"id": %d, "path": "%s"}\n' "$i" "${inputs[i]}"
done > "$work/records.jsonl"
if nice "$cli" --jsonl -j 4 < "$work/records.jsonl" > "$work/stream-4.jsonl" 2> "$work/stream.err" &&
  nice "$cli" --jsonl -j 1 < "$work/records.jsonl" > "$work/stream-1.jsonl" 2>> "$work/stream.err"; then
  cmp -s "$work/stream-4.jsonl" "$work/stream-1.jsonl" || fail "the stream at -j 4 differs from -j 1"
else
  tail -n 20 "$work/stream.err" >&2
  fail "the JSON-lines stream at -j 4 or -j 1"
fi

verdict
