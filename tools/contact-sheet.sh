#!/usr/bin/env bash
# Renders every picture of the kit (as built by tools/build-assets.sh) into one PNG for review:
#   tools/contact-sheet.sh OUTDIR SHEET.png [FILTER]
# FILTER (a substring of the resource path, e.g. "thumbs/") limits the sheet to matching pictures.
# Pictures sit on a checkerboard so transparent parts show; each is labelled with its resource
# path and, for localized ones, the language. Needs ImageMagick's montage (Debian: imagemagick);
# a review tool only, not part of the build or the tests.
set -euo pipefail
OUT=${1:?usage: contact-sheet.sh OUTDIR SHEET.png [FILTER]}
SHEET=${2:?usage: contact-sheet.sh OUTDIR SHEET.png [FILTER]}
FILTER=${3:-}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
command -v montage >/dev/null || { echo "contact-sheet: needs montage (apt-get install imagemagick)" >&2; exit 1; }

list=$(mktemp)
trap 'rm -f "$list"' EXIT
python3 - "$HERE/../art/manifest.json" "$OUT" "$FILTER" >"$list" <<'EOF'
import json, os, sys
m = json.load(open(sys.argv[1], encoding="utf-8"))
out, flt = sys.argv[2], sys.argv[3]
for p in m["pictures"]:
    if flt and flt not in p["path"]:
        continue
    d, n = os.path.split(p["path"])
    if p.get("localized"):
        for lang in m["languages"]:
            print("%s\t%s [%s]" % (os.path.join(out, d, "res-" + lang, n + ".png"), p["path"], lang))
    else:
        print("%s\t%s" % (os.path.join(out, p["path"] + ".png"), p["path"]))
EOF

args=()
while IFS=$'\t' read -r file label; do
  [ -f "$file" ] || { echo "contact-sheet: missing $file (build the assets first)" >&2; exit 1; }
  args+=(-label "$label" "$file")
done <"$list"
[ ${#args[@]} -gt 0 ] || { echo "contact-sheet: nothing matches" >&2; exit 1; }

montage -background '#dee2e6' -fill '#24305e' -pointsize 14 \
  -texture pattern:checkerboard \
  "${args[@]}" -geometry '280x220>+10+10' -tile 8x "$SHEET"
echo "contact-sheet: $SHEET"
