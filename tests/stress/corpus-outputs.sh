#!/usr/bin/env bash
# Every output of karvolin-cli on the corpus, written into one folder, so that two builds can be
# compared with `diff -r` after a change that must not alter behaviour:
#   - each corpus file alone in four option sets (result, log, exit status),
#   - all files merged in one run, with the log,
#   - each file through --edit,
#   - a batch under each naming rule, run twice so that the kept .old files appear.
#
#   tests/stress/corpus-outputs.sh KARVOLIN_CLI OUT_FOLDER [JOBS]
#   diff -r OUT_BEFORE OUT_AFTER
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 KARVOLIN_CLI OUT_FOLDER [JOBS]" >&2
  exit 2
fi
cli="$(realpath "$1")"
out="$2"
jobs="${3:-1}"
corpus="$(realpath "${KARVOLIN_SHARED_DIR:-$(dirname "$0")/../../../shared}/corpus")"
mkdir -p "$out" || exit 1
out="$(realpath "$out")"

work="$(mktemp -d "${TMPDIR:-/tmp}/karvolin-outputs-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The files are copied under relative names, so that names in logs do not depend on where the
# corpus or the work folder lie.
copy_corpus() {
  mkdir -p "$1"
  (cd "$corpus" && find . -path ./extract -prune -o -type f ! -name SOURCES.md -print0 |
    sort -z | xargs -0 cp --parents -t "$1")
}
copy_corpus "$work/in"
mapfile -t files < <(cd "$work/in" && find . -type f | sed 's|^\./||' | sort)

sets=(
  ""
  "--keep-title --blank-line --no-delete-links --min-length=20"
  "--no-smart-paragraphs --no-delete-useless --delete-all-spaces --output-encoding=utf-8 --line-ends=lf"
  "--no-indent --no-delete-line-spaces --input-encoding=gb18030 --min-length=100"
)

cd "$work/in" || exit 1
for i in "${!sets[@]}"; do
  for file in "${files[@]}"; do
    name="set$i/${file//\//_}"
    mkdir -p "$out/set$i"
    # shellcheck disable=SC2086  # an option set is several words
    "$cli" -j "$jobs" --log ${sets[$i]} "$file" >"$out/$name.out" 2>"$out/$name.err"
    echo $? >"$out/$name.rc"
  done
done

mkdir -p "$out/merge"
"$cli" -j "$jobs" --log "${files[@]}" >"$out/merge/all.out" 2>"$out/merge/all.err"
echo $? >"$out/merge/all.rc"

mkdir -p "$out/edit"
for file in "${files[@]}"; do
  name="edit/${file//\//_}"
  "$cli" --edit --log <"$file" >"$out/$name.out" 2>"$out/$name.err"
  echo $? >"$out/$name.rc"
done

for rule in file title line; do
  copy_corpus "$work/batch-$rule"
  cd "$work/batch-$rule" || exit 1
  for round in 1 2; do
    "$cli" -j "$jobs" --batch --log --name-from="$rule" "${files[@]}" \
      >"$out/batch-$rule.$round.out" 2>"$out/batch-$rule.$round.err"
    echo $? >"$out/batch-$rule.$round.rc"
  done
  cd "$work/in" || exit 1
  # Results and kept files, without the inputs themselves.
  (cd "$work/batch-$rule" && find . -type f -print0 | sort -z) |
    while IFS= read -r -d '' made; do
      [ -e "$work/in/$made" ] && cmp -s "$work/in/$made" "$work/batch-$rule/$made" && continue
      mkdir -p "$out/batch-$rule/$(dirname "$made")"
      cp "$work/batch-$rule/$made" "$out/batch-$rule/$made"
    done
done
echo "$(find "$out" -type f -name '*.out' | wc -l) results and $(find "$out" -path '*/batch-*/*' -type f | wc -l) saved files in $out"
