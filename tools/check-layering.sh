#!/usr/bin/env bash
# Holds the source tree to its layers:
#  - every #include "FOLDER/..." of a file in src/ must be an edge that
#    src/layers.txt allows (a folder may always include itself);
#  - SDL, SQLite, libcurl and JNI are called only under src/platform;
#  - the engine and the game open no file and read no environment
#    themselves (fopen, fstreams, getenv, std::filesystem): only
#    src/platform and src/app may.
# Lists every offending line and fails when there is one.
# Usage: tools/check-layering.sh [PROJECT_ROOT]
set -u
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
src="$root/src"
table="$src/layers.txt"
if [ ! -d "$src" ] || [ ! -f "$table" ]; then
    echo "check-layering: no src folder or src/layers.txt under $root" >&2
    exit 2
fi
bad=0

# Folder edges.
declare -A allowed
while IFS= read -r line; do
    line="${line%%#*}"
    [[ "$line" =~ ^[[:space:]]*$ ]] && continue
    from="${line%%:*}"
    from="${from//[[:space:]]/}"
    allowed["$from"]=" ${line#*:} "
done <"$table"

folder_of() {  # the deepest folder of src/ that holds the path (relative to src)
    local p="$1"
    while [ "$p" != "." ] && [ -n "$p" ]; do
        [ -d "$src/$p" ] && { echo "$p"; return; }
        p=$(dirname "$p")
    done
}

while IFS= read -r file; do
    rel="${file#"$src"/}"
    from=$(dirname "$rel")
    if [ -z "${allowed[$from]+x}" ]; then
        echo "check-layering: $rel: folder $from is not in src/layers.txt"
        bad=1
        continue
    fi
    while IFS=: read -r lineno inc; do
        target=$(sed -E 's/.*#include *"([^"]+)".*/\1/' <<<"$inc")
        to=$(folder_of "$(dirname "$target")")
        [ -z "$to" ] && continue  # not one of ours (a system or library header)
        [ "$to" = "$from" ] && continue
        if [[ "${allowed[$from]}" != *" $to "* ]]; then
            echo "check-layering: $rel:$lineno: $from may not include $to ($target)"
            bad=1
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

# The outside world's libraries stay behind src/platform.
pattern='\bSDL_[A-Za-z]|#include *[<"]SDL|sqlite3_|\bcurl_|#include *<jni\.h>'
found=$(grep -rnIE "$pattern" "$src" --include='*.cpp' --include='*.h' | grep -v "^$src/platform/" || true)
if [ -n "$found" ]; then
    echo "check-layering: platform calls outside src/platform:"
    echo "$found"
    bad=1
fi

# Files and the environment go through the platform face.
pattern='\bfopen\b|std::(i|o)?fstream|#include *<(fstream|filesystem)>|\bgetenv\b|std::filesystem'
found=$(grep -rnIE "$pattern" "$src" --include='*.cpp' --include='*.h' |
    grep -vE "^$src/(platform|app)/" || true)
if [ -n "$found" ]; then
    echo "check-layering: files or environment touched outside src/platform and src/app:"
    echo "$found"
    bad=1
fi

if [ "$bad" -ne 0 ]; then exit 1; fi
echo "check-layering: every include follows src/layers.txt; SDL, SQLite, libcurl, JNI, files and the environment stay behind src/platform"
exit 0
