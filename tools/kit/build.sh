#!/usr/bin/env bash
# Builds every puzzle-kit board (art/**/<board>.recipe.json) into OUTDIR; called by
# tools/build-assets.sh. Incremental, see tools/kit/build.py and docs/puzzle-kit.md.
#   tools/kit/build.sh OUTDIR
set -euo pipefail
OUT=${1:?usage: kit/build.sh OUTDIR}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
for tool in python3 rsvg-convert; do
  command -v "$tool" >/dev/null || { echo "kit: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
exec python3 "$HERE/build.py" --art "$ROOT/art" --outdir "$OUT" --workdir "$OUT.work/kit" \
  -j "${ASSET_JOBS:-$(nproc 2>/dev/null || echo 2)}"
