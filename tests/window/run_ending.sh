#!/usr/bin/env bash
# The ending in a real window under Xvfb, at a phone's shape and at a wide
# desktop window: the strip the hidden bar leaves is drawn.
set -euo pipefail
game=$1; checker=$2; save=$3; work=$4; here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"; mkdir -p "$work"; cd "$work"
for size in 450x720 1000x720; do
  rm -rf "$work/data"
  "$game" --data-dir "$work/data" --write-save "$save"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --offline --window --script "$here/ending.drive" --data-dir "$work/data" --size "$size"
  mv ending.png "ending-$size.png"
  # the bar's band, y -464 .. -344 in design units
  "$checker" "ending-$size.png" "${size%x*}" "${size#*x}" -344 -464
done
