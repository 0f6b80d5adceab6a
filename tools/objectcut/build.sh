#!/usr/bin/env bash
# Builds the object puzzle's parts, silhouettes, ending pictures and templates into $1
# (see docs/objectpuzzle.md). Incremental; caches go to "$1.work/objectcut".
set -euo pipefail
OUT=${1:?usage: build.sh OUTDIR}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$(dirname "$HERE")")
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
exec python3 "$HERE/objectcut.py" --art "$ROOT/art" --outdir "$OUT" --workdir "$OUT.work/objectcut" -j "${ASSET_JOBS:-3}"
