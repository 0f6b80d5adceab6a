#!/usr/bin/env bash
# Fails when a file includes a header above its own place, naming both files.
#
# The tiers: game/ may include platform/ and engine/; platform/ may include engine/, never game/;
# engine/ never platform/ or game/. The composition root (engine/app) is included only by
# game/main.cpp, tests and benchmarks: the rest reaches the running engine through engine/core.
#
# Inside engine/ and inside game/, every module or folder sits on a declared floor (the tables
# below, bottom first). A file may include:
#   - any file of its own module or folder (subfolders included), and
#   - a file of another module or folder on a floor strictly below its own.
# The tables name folders only: a file on the wrong floor moves to a folder of the right one. A
# folder not in a table fails the check, so a new folder is declared here.
# `internal/` headers belong to their module: no other module includes them.
# Usage: scripts/check-tiers.sh [root]   (default: the repository this script lives in)
#        scripts/check-tiers.sh --graph engine|game [root]   (the include graph between floors' units)
set -euo pipefail

# ---- The floors (bottom first). One floor a line: "floor units..." --------------------------
ENGINE_FLOORS='
0 engine/core
1 engine/data
2 engine/resources engine/net engine/media
3 engine/render engine/audio
4 engine/anim engine/input engine/physics engine/scene engine/video
5 engine/ui
6 engine/fx engine/automation
7 engine/demo
8 engine/app
'
# game/: the touch framework and the settings every part reads, then the services, the
# application host and the play aids, the senders, the puzzles and the pages, the scenes that show
# them, and the composition root (game/app and main.cpp) on top.
GAME_FLOORS='
0  game/touch game/base
1  game/services
2  game/host game/playaids
3  game/telemetry
4  game/patcher game/photos
5  game/download game/info
6  game/permission
7  game/games
8  game/parents game/eventpopup
9  game/scenes
10 game/intro
11 game/app
12 game/main.cpp
'
# ------------------------------------------------------------------------------------------------

graph=""
if [ "${1:-}" = "--graph" ]; then
    graph="$2"
    shift 2
fi
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' \
    engine platform game 2>/dev/null |
    awk -v engineFloors="$ENGINE_FLOORS" -v gameFloors="$GAME_FLOORS" -v graph="$graph" '
function load(text, n, lines, i, f, k) {
    n = split(text, lines, "\n")
    for (i = 1; i <= n; i++) {
        k = split(lines[i], f, " ")
        for (j = 2; j <= k; j++) {
            if (f[j] ~ /\.(h|cpp)$/ && f[j] != "game/main.cpp") {
                print "check-tiers: the floor tables name folders, not files: " f[j] > "/dev/stderr"
                failed = 1
            }
            floorOf[f[j]] = f[1] + 0
        }
    }
}
# The unit a file belongs to: its folder (engine: its module); game/main.cpp is its own.
function unit(path, p, parts, n) {
    if (path in floorOf) return path
    n = split(path, parts, "/")
    if (parts[1] == "engine") return "engine/" parts[2]
    p = path
    while (p ~ /\//) {
        sub(/\/[^\/]*$/, "", p)
        if (p in floorOf) return p
    }
    return ""
}
function folder(path, parts) {
    split(path, parts, "/")
    return parts[1] "/" parts[2]
}
function report(why) {
    print "upward include: " file " includes " target " (" why ")" > "/dev/stderr"
    failed = 1
}
BEGIN { load(engineFloors); load(gameFloors) }
{
    file = $0; sub(/:.*/, "", file)
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    tf = substr(file, 1, index(file, "/") - 1)
    tt = substr(target, 1, index(target, "/") - 1)
    if (tt != "engine" && tt != "platform" && tt != "game") next
    if (graph != "") {
        if (tf == graph && tt == graph && unit(file) != unit(target)) edges[unit(file) " -> " unit(target)]++
        next
    }
    if (tf == "engine" && tt != "engine") { report("engine/ includes no other tier"); next }
    if (tf == "platform" && tt == "game") { report("platform/ never includes game/"); next }
    if (target ~ /^engine\/app\// && file !~ /^engine\/app\// && file != "game/main.cpp") {
        report("only game/main.cpp, tests and benchmarks include the composition root"); next
    }
    if (tf != tt || tf == "platform") next
    if (target ~ /\/internal\// && folder(file) != folder(target)) {
        report("internal/ headers stay inside their module"); next
    }
    uf = unit(file); ut = unit(target)
    if (uf == "") { report(file " sits on no declared floor"); next }
    if (ut == "") { report(target " sits on no declared floor"); next }
    if (uf == ut) next
    if (floorOf[ut] < floorOf[uf]) next
    report(ut " is on floor " floorOf[ut] ", above or beside " uf " on floor " floorOf[uf])
}
END {
    if (graph != "") {
        for (e in edges) {
            split(e, p, " -> ")
            up = floorOf[p[2]] > floorOf[p[1]] || (floorOf[p[2]] == floorOf[p[1]] && folder(p[1]) != folder(p[2]))
            mark = up ? "  <- runs back up" : ""
            printf "%4d  %s%s\n", edges[e], e, mark
        }
        exit 0
    }
    exit failed
}' || {
    echo "check-tiers: headers may only be included from the same floor or a floor above" >&2
    exit 1
}
[ -n "$graph" ] || echo "check-tiers: ok"
