#!/usr/bin/env bash
# The whole first run of a fresh install, played in a real window in real
# time under Xvfb; the views of the first cell are drawn.
set -euo pipefail
game=$1; checker=$2; script=$3; work=$4
rm -rf "$work"; mkdir -p "$work"; cd "$work"
xvfb-run -a -s "-screen 0 600x900x24" "$game" --offline --window --script "$script" --data-dir "$work/data" --size 450x720
for shot in first-run-message first-run-tutorial first-run-area1 first-run-area2; do
  "$checker" "$shot.png" 450 720
done
