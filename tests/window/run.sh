#!/usr/bin/env bash
# Plays a short script in a real window under Xvfb and checks the frame drawn.
set -euo pipefail
game=$1; checker=$2; here=$(cd "$(dirname "$0")" && pwd); work=$3
rm -rf "$work"; mkdir -p "$work"; cd "$work"
xvfb-run -a -s "-screen 0 600x900x24" "$game" --offline --window --script "$here/smoke.drive" --data-dir "$work/data" --size 450x720
"$checker" window-title.png 450 720
