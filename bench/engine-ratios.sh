#!/usr/bin/env bash
# Runs the engine benchmarks and prints, per operation, the 16 MB / 1 MB time ratio (linear
# time keeps it near 16, and it must stay at most 20) and the speed-up over the naive
# reference at 1 MB. Usage: bench/engine-ratios.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build-bench}"
cd "$(dirname "$0")/.."
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVOLIN_BUILD_GUI=OFF \
  -DKARVOLIN_BUILD_TESTS=ON -DKARVOLIN_BUILD_BENCH=ON > /dev/null
cmake --build "$build" --target engine_bench reference_bench > /dev/null
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$build/bench/engine_bench" --benchmark_format=json --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true > "$tmp/fast.json"
"$build/bench/reference_bench" --benchmark_format=json > "$tmp/ref.json"
python3 - "$tmp/fast.json" "$tmp/ref.json" <<'PY'
import json, sys
def load(path, agg):
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        if agg and b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].split("/iterations")[0]
        out[name] = (b["real_time"], b.get("bytes_per_second", 0))
    return out
fast, ref = load(sys.argv[1], True), load(sys.argv[2], False)
print(f"{'operation':32} {'1 MB MB/s':>10} {'16 MB MB/s':>11} {'16/1 time':>10} {'ref 1 MB ms':>12} {'speed-up':>9}")
for op in sorted({n.rsplit('/', 1)[0] for n in fast}):
    t1, b1 = fast[op + "/1"]
    t16, b16 = fast[op + "/16"]
    r = ref.get(op + "/1")
    speed = f"{r[0] / t1:9.0f}" if r else f"{'-':>9}"
    rms = f"{r[0]:12.1f}" if r else f"{'-':>12}"
    print(f"{op:32} {b1 / 2**20:10.0f} {b16 / 2**20:11.0f} {t16 / t1:10.1f} {rms} {speed}")
PY
