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
root="${1:-$(dirname "$0")/..}"
root=$(cd "$root" && pwd)
src="$root/src"
table="$src/layers.txt"
if [ ! -d "$src" ] || [ ! -f "$table" ]; then
    echo "check-layering: no src folder or src/layers.txt under $root" >&2
    exit 2
fi
bad=0

# Folder edges: one awk pass over the table, the folders of src/ and every
# #include line of every source.
edges=$(
    cd "$src" &&
    awk -v table="$table" '
        BEGIN {
            while ((getline line < table) > 0) {
                sub(/#.*/, "", line)
                if (line ~ /^[[:space:]]*$/) continue
                from = line; sub(/:.*/, "", from); gsub(/[[:space:]]/, "", from)
                rest = line; sub(/^[^:]*:/, "", rest)
                allowed[from] = " " rest " "
                gsub(/[[:space:]]+/, " ", allowed[from])
            }
        }
        FNR == NR { dirs[$0] = 1; next }          # the folders of src/
        FILENAME == "-" || FNR != NR {
            file = $0; sub(/:.*/, "", file)
            rest = substr($0, length(file) + 2)
            lineno = rest; sub(/:.*/, "", lineno)
            text = substr(rest, length(lineno) + 2)
            from = file; sub(/\/[^\/]*$/, "", from)
            if (!(from in allowed)) {
                if (!(from in said)) print "check-layering: " file ": folder " from " is not in src/layers.txt"
                said[from] = 1
                next
            }
            if (text !~ /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/) next
            target = text; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
            to = target
            if (to !~ /\//) next                      # a header beside the file
            sub(/\/[^\/]*$/, "", to)
            while (to != "" && !(to in dirs)) { if (to !~ /\//) { to = ""; break }; sub(/\/[^\/]*$/, "", to) }
            if (to == "" || to == from) next
            if (index(allowed[from], " " to " ") == 0)
                print "check-layering: " file ":" lineno ": " from " may not include " to " (" target ")"
        }
    ' <(find . -mindepth 1 -type d | sed "s#^\./##") \
      <(find . -type f \( -name "*.cpp" -o -name "*.h" \) | sed "s#^\./##" | sort |
        while IFS= read -r f; do grep -nH "" "$f" | grep -E "^[^:]+:[0-9]+:[[:space:]]*#[[:space:]]*include|^[^:]+:1:"; done)
)
if [ -n "$edges" ]; then
    echo "$edges"
    bad=1
fi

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
