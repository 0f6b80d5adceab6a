#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it (.clang-format at the
# root; tools/ has its own). `make format` rewrites the files in place.
# Usage: scripts/check-format.sh [root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

tool="${CLANG_FORMAT:-}"
if [ -z "$tool" ]; then
    for c in clang-format clang-format-16 clang-format-15 clang-format-14; do
        if command -v "$c" >/dev/null 2>&1; then tool="$c"; break; fi
    done
fi
if [ -z "$tool" ]; then
    echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
    mapfile -t files < <(find engine platform game tests bench tools -name '*.cpp' -o -name '*.h')
fi

bad=()
for f in "${files[@]}"; do
    if ! "$tool" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if [ "${#bad[@]}" -ne 0 ]; then
    printf 'not formatted: %s\n' "${bad[@]}" >&2
    echo "check-format: run 'make format' ($tool)" >&2
    exit 1
fi
echo "check-format: ok (${#files[@]} files)"
