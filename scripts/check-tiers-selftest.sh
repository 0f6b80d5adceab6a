#!/usr/bin/env bash
# Cases for scripts/check-tiers.sh: each puts one include into an otherwise empty tree and says
# whether the check must pass or fail; a failure must name both files. Then the repository itself
# must pass.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/check-tiers.sh"
bad=0

# expect  file  included
cases='
fail engine/render/R.h engine/anim/A.h
pass engine/anim/A.cpp engine/render/R.h
fail engine/core/C.h engine/data/D.h
fail engine/video/V.cpp engine/audio/internal/X.h
pass engine/audio/internal/X.cpp engine/audio/internal/Y.h
fail engine/ui/U.cpp engine/app/Engine.h
fail engine/render/R.cpp platform/Facilities.h
fail platform/P.cpp engine/app/Engine.h
fail platform/P.cpp game/services/S.h
pass platform/P.cpp engine/core/Frame.h
fail game/games/jigsaw/J.cpp engine/app/Engine.h
pass game/main.cpp engine/app/Engine.h
pass game/scenes/M.cpp game/services/S.h
fail game/services/S.cpp game/scenes/MainScene.h
fail game/patcher/P.cpp game/photos/Q.h
pass game/games/sticker/S.cpp game/playaids/PlayAids.h
fail game/games/sticker/S.cpp game/parents/ParentsPage.h
fail game/playaids/PlayAids.cpp game/parents/ParentsPage.h
pass game/parents/ParentsPage.cpp game/playaids/PlayAids.h
fail game/services/KVPopupManager.cpp game/parents/ParentsPage.h
fail game/info/DropdownContentsLanguage.cpp game/scenes/MainScene.h
fail game/base/ParentSettings.cpp game/services/KVSoundManager.h
fail game/host/KVApplication.h game/app/GameStartup.h
pass game/app/KVApplication.cpp game/host/KVApplication.h
fail game/host/KVSceneController.cpp game/telemetry/KVLogSender.h
pass game/telemetry/KVLogSender.cpp game/host/KVApplication.h
fail game/app/A.cpp game/newfolder/N.h
'

while read -r expect file included; do
    [ -n "$expect" ] || continue
    tree="$(mktemp -d)"
    mkdir -p "$tree/engine" "$tree/platform" "$tree/game" "$tree/$(dirname "$file")"
    echo "#include \"$included\"" >"$tree/$file"
    out="$("$check" "$tree" 2>&1)"
    rc=$?
    rm -rf "$tree"
    if [ "$expect" = pass ] && [ "$rc" -ne 0 ]; then
        echo "FAIL: $file including $included should pass: $out"
        bad=1
    elif [ "$expect" = fail ]; then
        if [ "$rc" -eq 0 ]; then
            echo "FAIL: $file including $included should fail"
            bad=1
        elif ! grep -qF "$file includes $included" <<<"$out"; then
            echo "FAIL: $file including $included: the report names the wrong files: $out"
            bad=1
        fi
    fi
done <<<"$cases"

# A floor table that names a file fails, naming it: files move to a folder of their floor.
named="$(mktemp)"
sed 's#^5  game/download game/info$#5  game/download game/info game/scenes/MainScene.h#' "$check" >"$named"
if out="$(bash "$named" "$here/.." 2>&1)" || ! grep -qF "not files: game/scenes/MainScene.h" <<<"$out"; then
    echo "FAIL: a file named in the game/ floor table should fail the check: $out"
    bad=1
fi
rm -f "$named"

if ! out="$("$check" 2>&1)"; then
    echo "FAIL: the repository does not pass: $out"
    bad=1
fi
[ "$bad" -eq 0 ] && echo "check-tiers selftest: ok"
exit "$bad"
