#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it (.clang-format at the
# root; tools/ has its own). `--fix` rewrites those same files in place (what `make format` runs),
# so the check and the fix always cover exactly the same files.
# Usage: scripts/check-format.sh [--fix] [root]
set -euo pipefail
fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; shift; fi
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
    mapfile -t files < <(find engine platform game tests bench tools server fuzz -name '*.cpp' -o -name '*.h' 2>/dev/null)
fi
[ "${#files[@]}" -ne 0 ] || { echo "check-format: no C++ files found" >&2; exit 1; }

jobs="$(nproc 2>/dev/null || echo 2)"
if [ "$fix" -eq 1 ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$jobs" "$tool" -i --style=file
    echo "format: rewrote what differed among ${#files[@]} files"
    exit 0
fi

# Many files per clang-format run, several runs at once: each file that differs is named in the
# tool's diagnostics ("path:line:col: error: code should be clang-formatted").
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$jobs" "$tool" --style=file --dry-run --Werror >/dev/null 2>"$log" || status=$?
mapfile -t bad < <(grep -E '^[^ :]+:[0-9]+:[0-9]+: (error|warning):' "$log" | cut -d: -f1 | sort -u)
if [ "${#bad[@]}" -ne 0 ]; then
    printf 'not formatted: %s\n' "${bad[@]}" >&2
    echo "check-format: run 'make format' ($tool)" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    echo "check-format: $tool failed (exit $status)" >&2
    exit 1
fi
echo "check-format: ok (${#files[@]} files)"
