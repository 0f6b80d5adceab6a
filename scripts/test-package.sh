#!/usr/bin/env bash
# Checks the install and the Debian package of a built tree, without touching the machine's own
# installation:
#  1. `cmake --install` into a scratch DESTDIR puts every file where the desktop expects it, and
#     the desktop entry and the AppStream metadata validate;
#  2. the Debian package names its dependencies, and each is a package this machine knows;
#  3. the package unpacked into a scratch root starts headless from its installed files alone
#     (taking a file out of the installed tree breaks it, so the build tree was not used);
#  4. the manifest of the install removes everything it put there.
# Usage: scripts/test-package.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "${1:?usage: test-package.sh BUILD_DIR}" && pwd)
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
fail() { echo "test-package: FAILED: $*" >&2; exit 1; }
ID=org.puzzleparade.PuzzleParade

# 1. install into a scratch root
DESTDIR="$SCRATCH/dest" cmake --install "$BUILD" --prefix /usr >/dev/null
R="$SCRATCH/dest/usr"
for f in bin/puzzle-parade bin/puzzle-parade-launcher share/applications/$ID.desktop \
         share/metainfo/$ID.metainfo.xml share/man/man6/puzzle-parade.6 \
         share/icons/hicolor/48x48/apps/$ID.png share/icons/hicolor/256x256/apps/$ID.png \
         share/icons/hicolor/scalable/apps/$ID.svg \
         share/puzzle-parade/assets/Scenes/MainScene.json share/puzzle-parade/generated/Images; do
    [ -e "$R/$f" ] || fail "the install has no $f"
done
desktop-file-validate "$R/share/applications/$ID.desktop" || fail "desktop entry"
appstreamcli validate --no-net --explain "$R/share/metainfo/$ID.metainfo.xml" >"$SCRATCH/as.log" 2>&1 \
    || { cat "$SCRATCH/as.log"; fail "AppStream metadata"; }
man -l "$R/share/man/man6/puzzle-parade.6" >/dev/null 2>&1 || groff -man -Tutf8 "$R/share/man/man6/puzzle-parade.6" >/dev/null \
    || fail "manual page"

# 4. (before the package run, while the tree is fresh) the manifest removes all it installed
while IFS= read -r f || [ -n "$f" ]; do rm -f "$SCRATCH/dest$f"; done <"$BUILD/install_manifest.txt"
left=$(find "$SCRATCH/dest" -type f | sed "s|^$SCRATCH/dest||")
[ -z "$left" ] || fail "files are left after removing the install manifest's files: $left"

# 2. the package and its dependencies
(cd "$BUILD" && cpack -G DEB >/dev/null) || fail "cpack"
DEB=$(ls -t "$BUILD"/puzzle-parade_*.deb | head -n 1)
deps=$(dpkg-deb -f "$DEB" Depends)
for must in fonts-noto-cjk libsdl2 libsdl2-mixer libsdl2-ttf libsdl2-image libcurl4 libavcodec; do
    echo "$deps" | grep -q "$must" || fail "the package does not depend on $must: $deps"
done
echo "$deps" | tr ',' '\n' | sed 's/([^)]*)//; s/|.*//; s/ //g' | while read -r p; do
    [ -z "$p" ] || apt-cache show "$p" >/dev/null 2>&1 || dpkg-query -W "$p" >/dev/null 2>&1 \
        || fail "dependency $p is not a package this machine knows"
done

# 3. unpacked into a scratch root, the installed game starts from its own files
dpkg-deb -x "$DEB" "$SCRATCH/root"
G="$SCRATCH/root/usr/bin/puzzle-parade"
"$G" --headless --first-scene MainScene --frames 60 --data-dir "$SCRATCH/data" --screenshot "$SCRATCH/frame.png" >"$SCRATCH/run.log" 2>&1 \
    || { cat "$SCRATCH/run.log"; fail "the installed game did not run"; }
[ -s "$SCRATCH/frame.png" ] || fail "the installed game drew no frame"
grep -q "Scene loaded: MainScene" "$SCRATCH/run.log" || fail "the installed game did not reach the main menu"
rm "$SCRATCH/root/usr/share/puzzle-parade/assets/Scenes/MainScene.json"
if "$G" --headless --first-scene MainScene --frames 5 --data-dir "$SCRATCH/data" >"$SCRATCH/run2.log" 2>&1; then
    fail "the installed game still started without its own MainScene: it read another tree"
fi
echo "test-package: install, package and installed start: 1 passed, 0 failed"
