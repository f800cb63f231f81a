#!/usr/bin/env bash
# An item used up in a real window under Xvfb: the slot it leaves is drawn
# like the other empty slots.
set -euo pipefail
game=$1; checker=$2; save=$3; work=$4; here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"; mkdir -p "$work"; cd "$work"
"$game" --data-dir "$work/data" --write-save "$save"
xvfb-run -a -s "-screen 0 600x900x24" "$game" --offline --window --script "$here/slots.drive" --data-dir "$work/data" --size 450x720
# only the screwdriver is left: slots 1 to 5 are empty
"$checker" slots-after-use.png 450 720 1 2 3 4 5
