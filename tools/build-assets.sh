#!/usr/bin/env bash
# Builds the generated resource tree (rendered pictures, synthesized sounds) into $1.
set -euo pipefail
OUT=${1:?usage: build-assets.sh OUTDIR}
mkdir -p "$OUT"
