#!/usr/bin/env bash
# Fails when a file includes a header of a tier above its own.
#   game/      may include platform/ and engine/
#   platform/  may include engine/, never game/
#   engine/    never platform/ or game/; inside it:
#     engine/core  (the bottom: objects, components, routines, the frame service) includes only
#                  engine/core
#     engine/app   (the composition root that opens the backends and wires the modules) and
#     engine/demo  (demo components) are above every other engine folder: nothing else in the
#                  engine includes them
# Usage: scripts/check-tiers.sh [root]   (default: the repository this script lives in)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

fail=0
report() {
    echo "upward include: $1" >&2
    fail=1
}

# Every quoted include of the three tiers, as "file:line:#include "x/...""
while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    target="$(sed -n 's/.*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$rest")"
    [ -n "$target" ] || continue
    case "$file" in
        engine/*)
            case "$target" in
                platform/* | game/*) report "$hit" ;;
            esac
            case "$file" in
                engine/core/*)
                    case "$target" in
                        engine/core/*) ;;
                        engine/*) report "$hit" ;;
                    esac
                    ;;
                engine/app/* | engine/demo/*) ;;
                engine/*)
                    case "$target" in
                        engine/app/* | engine/demo/*) report "$hit" ;;
                    esac
                    ;;
            esac
            ;;
        platform/*)
            case "$target" in
                game/*) report "$hit" ;;
            esac
            ;;
    esac
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' \
    engine platform 2>/dev/null || true)

if [ "$fail" -ne 0 ]; then
    echo "check-tiers: headers may only be included from the same tier or a tier above" >&2
    exit 1
fi
echo "check-tiers: ok"
