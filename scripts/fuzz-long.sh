#!/usr/bin/env bash
# The long fuzz run: each target (built with AddressSanitizer and UBSan) for RUNS inputs (default
# ten million) or SECONDS at most per target (default 4 hours), on JOBS cores at once. Prints the
# figures docs/fuzzing.md keeps: inputs run per target and whether a crash was found.
#   scripts/fuzz-long.sh [RUNS] [SECONDS] [TARGET...]      (default: every target of fuzz/corpus)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-10000000}
SECONDS_MAX=${2:-14400}
OUT=${FUZZ_BUILD:-build-fuzz}
PARALLEL=${JOBS:-3}
if [ ! -f "$OUT/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S fuzz -B "$OUT" >/dev/null
fi
cmake --build "$OUT" -j "$PARALLEL" >/dev/null
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_one() {
  local name=$1 bin="$OUT/fuzz_$1"
  mkdir -p "$OUT/corpus/$name" "$OUT/crashes/$name"
  if "$bin" -runs="$RUNS" -max_total_time="$SECONDS_MAX" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$OUT/crashes/$name/" -print_final_stats=1 \
       "$OUT/corpus/$name" "fuzz/corpus/$name" >"$OUT/long-$name.log" 2>&1; then
    result=clean
  elif grep -q 'libFuzzer: run interrupted' "$OUT/long-$name.log"; then
    result="stopped early (interrupted), clean so far"
  else
    result="CRASH (see $OUT/long-$name.log, input in $OUT/crashes/$name)"
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$OUT/long-$name.log" | grep -o '[0-9]*$' || echo "?")
  secs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$OUT/long-$name.log" | grep -o '[0-9]*$' || echo "?")
  echo "$name: $runs inputs ($secs per second), $result"
}
names=("${@:3}")
if [ "${#names[@]}" -eq 0 ]; then
  for seeds in fuzz/corpus/*/; do names+=("$(basename "$seeds")"); done
fi
running=0
for name in "${names[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
