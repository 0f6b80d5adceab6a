#!/usr/bin/env bash
# Builds the generated resource tree (rendered pictures, synthesized sounds) into $1.
#
# Sources live in art/ (SVG pictures listed in art/manifest.json, sound descriptions in
# art/sound/); the generators live in tools/. Incremental: an output is rebuilt only when the
# hash of what went into it changed, so a run with nothing changed takes a few seconds. Last, the
# boards are checked (tools/assets/check_boards.py): a board that fails it fails the build.
# Caches and the compiled generator go to "$1.work" beside the output, never inside it.
set -euo pipefail
OUT=${1:?usage: build-assets.sh OUTDIR}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$HERE")
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
WORK="$OUT.work"
mkdir -p "$WORK"
JOBS=${ASSET_JOBS:-$(nproc 2>/dev/null || echo 2)}

for tool in python3 rsvg-convert oggenc espeak-ng g++ ffmpeg; do
  command -v "$tool" >/dev/null || { echo "build-assets: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done

python3 "$HERE/assets/render_pictures.py" --art "$ROOT/art" --outdir "$OUT" --workdir "$WORK" -j "$JOBS" &
pics=$!
python3 "$HERE/assets/build_sounds.py" --art "$ROOT/art" --tools "$HERE" --outdir "$OUT" --workdir "$WORK" -j "$JOBS" &
snds=$!
status=0
wait "$pics" || status=1
wait "$snds" || status=1
"$HERE/jigsaw/build.sh" "$OUT" || status=1
"$HERE/objectcut/build.sh" "$OUT" || status=1
"$HERE/kit/build.sh" "$OUT" || status=1
"$HERE/intro/build.sh" "$OUT" || status=1
# What a child must see on every board: places and gaps that stand out, no stray specks of ink.
[ $status -ne 0 ] || python3 "$HERE/assets/check_boards.py" "$OUT" -j "$JOBS" || status=1
exit $status
