#!/usr/bin/env bash
# Builds the fuzz targets with clang (fuzz/, into build-fuzz) and runs each one.
#   scripts/fuzz.sh smoke      each target once over its seed corpus, a few seconds at most (make test)
#   scripts/fuzz.sh SECONDS    each target for SECONDS (make fuzz; FUZZ_SECONDS, default 60)
# New inputs that widen coverage go to build-fuzz/corpus/<target> (the seeds in fuzz/corpus stay as
# they are); a crash leaves its input in build-fuzz/crashes/<target> and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
MODE=${1:-60}
OUT=${FUZZ_BUILD:-build-fuzz}
JOBS=${JOBS:-3}
if [ ! -f "$OUT/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S fuzz -B "$OUT" >/dev/null
fi
cmake --build "$OUT" -j "$JOBS" >/dev/null
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  bin="$OUT/fuzz_$name"
  [ -x "$bin" ] || { echo "fuzz: no target for corpus $name"; status=1; continue; }
  mkdir -p "$OUT/corpus/$name" "$OUT/crashes/$name"
  if [ "$MODE" = smoke ]; then
    args=(-runs=0 "$seeds")  # every seed once: a regression on a real file shows
  else
    args=(-max_total_time="$MODE" -timeout=10 -rss_limit_mb=2048 "$OUT/corpus/$name" "$seeds")
  fi
  if "$bin" "${args[@]}" -artifact_prefix="$OUT/crashes/$name/" -print_final_stats=1 \
       >"$OUT/$name.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$OUT/$name.log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz $name: ok, $runs inputs"
  else
    echo "fuzz $name: FAILED (see $OUT/$name.log; the input is in $OUT/crashes/$name)"
    tail -30 "$OUT/$name.log"
    status=1
  fi
done
exit $status
