#!/usr/bin/env bash
# Keeps the outside world behind src/platform: the game and the engine may
# not call SDL, SQLite, libcurl or JNI directly. Lists every offending line
# and fails when there is one.
# Usage: tools/check-layering.sh [PROJECT_ROOT]
set -u
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
src="$root/src"
if [ ! -d "$src" ]; then
    echo "check-layering: no src folder under $root" >&2
    exit 2
fi
pattern='\bSDL_[A-Za-z]|#include *[<"]SDL|sqlite3_|\bcurl_|#include *<jni\.h>'
found=$(grep -rnIE "$pattern" "$src" | grep -v "^$src/platform/" || true)
if [ -n "$found" ]; then
    echo "check-layering: platform calls outside src/platform:"
    echo "$found"
    exit 1
fi
echo "check-layering: src/ outside src/platform is free of SDL, SQLite, libcurl and JNI"
exit 0
