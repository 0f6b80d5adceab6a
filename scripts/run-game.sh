#!/usr/bin/env bash
# Starts the local stand-in services (when present) on loopback, then the game; stops them after.
set -euo pipefail
BUILD=${1:-build}; shift || true
cd "$(dirname "$0")/.."
pids=()
cleanup() { for p in "${pids[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if [ -x "$BUILD/pp-services" ]; then
  "$BUILD/pp-services" --port 8787 >"$BUILD/services.log" 2>&1 &
  pids+=($!)
fi
"./$BUILD/puzzle-parade" "$@"
