#!/usr/bin/env bash
# The layering check catches what it is there to catch: a copy of the tree
# with one planted fault each must fail, the clean copy must pass.
set -u
root="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check() { bash "$root/tools/check-layering.sh" "$work/tree" >"$work/out" 2>&1; }
fresh() { rm -rf "$work/tree"; mkdir -p "$work/tree"; cp -r "$root/src" "$work/tree/src"; }

fresh
check || { echo "clean tree fails:"; cat "$work/out"; exit 1; }

plants=(
    'src/engine/Planted.cpp|#include "scene/GameSceneManager.h"|may not include scene'
    'src/inventory/Planted.cpp|#include "scene/GameSceneManager.h"|may not include scene'
    'src/engine/Planted.cpp|void f() { auto* f = fopen("x", "r"); }|files or environment'
    'src/state/Planted.cpp|#include <fstream>|files or environment'
    'src/scene/Planted.cpp|const char* h = getenv("HOME");|files or environment'
    'src/objects/Planted.cpp|#include <SDL.h>|platform calls'
    'src/platform/sdl/Planted.cpp|#include "state/GameManager.h"|may not include state'
)
for p in "${plants[@]}"; do
    IFS='|' read -r file line want <<<"$p"
    fresh
    echo "$line" >"$work/tree/$file"
    if check; then
        echo "planted fault not found: $file: $line"
        exit 1
    fi
    grep -q "$want" "$work/out" || { echo "wrong report for $file: $line"; cat "$work/out"; exit 1; }
done
echo "layering check: clean tree passes, ${#plants[@]} planted faults found"
