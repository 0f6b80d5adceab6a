#!/usr/bin/env bash
# Starts the local services on a free port of 127.0.0.1 (when built), then the game pointed at
# them; stops them when the game ends. Their page, with everything the game sent, is printed.
set -euo pipefail
BUILD=${1:-build}; shift || true
cd "$(dirname "$0")/.."
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; }
trap cleanup EXIT
args=()
if [ -x "$BUILD/pp-services" ]; then
  mkdir -p "$BUILD/services-data"
  out="$BUILD/services-data/listening.txt"
  : >"$out"
  "$BUILD/pp-services" --port 0 --data-dir "$BUILD/services-data" >"$out" 2>"$BUILD/services-data/services.log" &
  pid=$!
  for _ in $(seq 100); do
    grep -q 'listening on' "$out" 2>/dev/null && break
    sleep 0.05
  done
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$out")
  if [ -n "$port" ]; then
    token=$(sed -n 's/.* token \([0-9a-f]*\).*/\1/p' "$out")
    echo "Local services: http://127.0.0.1:$port/?token=$token"
    args+=(--services-url "http://127.0.0.1:$port")
  else
    echo "Local services did not start (see $BUILD/services-data/services.log); the game runs offline"
  fi
fi
"./$BUILD/puzzle-parade" "${args[@]}" "$@"
