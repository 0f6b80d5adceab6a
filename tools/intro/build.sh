#!/usr/bin/env bash
# Renders the intro videos (both screen shapes, one per language folder) into OUTDIR; called by
# tools/build-assets.sh. Incremental, see tools/intro/make_intro.py.
#   tools/intro/build.sh OUTDIR
set -euo pipefail
OUT=${1:?usage: intro/build.sh OUTDIR}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
for tool in python3 rsvg-convert ffmpeg g++; do
  command -v "$tool" >/dev/null || { echo "intro: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
exec python3 "$HERE/make_intro.py" --art "$ROOT/art" --tools "$ROOT/tools" --outdir "$OUT" --workdir "$OUT.work/intro" \
  --synth-workdir "$OUT.work" \
  -j "${ASSET_JOBS:-$(nproc 2>/dev/null || echo 2)}"
