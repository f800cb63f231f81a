#!/usr/bin/env bash
# Resizes a real window under Xvfb through the shapes a desktop player drags
# it to and checks that each frame shows the whole view with bars around it.
set -euo pipefail
game=$1; checker=$2; save=$3; work=$4; here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"; mkdir -p "$work"; cd "$work"
"$game" --data-dir "$work/data" --write-save "$save"
xvfb-run -a -s "-screen 0 1400x1100x24" "$game" --offline --window --script "$here/resize.drive" --data-dir "$work/data" --size 450x720
"$checker" resize-450x720.png 450 720
"$checker" resize-1000x720.png 1000 720
"$checker" resize-450x1000.png 450 1000
"$checker" resize-1280x1024.png 1280 1024
"$checker" resize-min.png 225 360
"$checker" resize-back-450x720.png 450 720
