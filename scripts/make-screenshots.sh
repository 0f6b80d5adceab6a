#!/usr/bin/env bash
# Makes the screenshots that ship with the package and its AppStream metadata: real frames of
# the built game, rendered headless at 1280x720.
# Usage: scripts/make-screenshots.sh BUILD_DIR
set -euo pipefail
BUILD=${1:?usage: make-screenshots.sh BUILD_DIR}
OUT="$BUILD/screenshots"
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
mkdir -p "$OUT"
shot() {  # NAME SCENE FRAMES
    "$BUILD/puzzle-parade" --headless --size 1280x720 --seed 7 --data-dir "$DATA" \
        --first-scene "$2" --frames "$3" --screenshot "$OUT/$1.png" >/dev/null 2>&1
    [ -s "$OUT/$1.png" ] || { echo "make-screenshots: no frame for $1" >&2; exit 1; }
}
shot main-menu MainScene 150
shot jigsaw GameScene 150
echo "screenshots: $(ls "$OUT" | wc -l) in $OUT"
