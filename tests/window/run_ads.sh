#!/usr/bin/env bash
# The ads a player sees, in a real window under Xvfb, with five-second cards.
set -euo pipefail
game=$1; checker=$2; save=$3; work=$4; here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"; mkdir -p "$work"; cd "$work"
printf '{ "adCardSeconds": 5 }\n' > settings.json
"$game" --data-dir "$work/data" --write-save "$save"
xvfb-run -a -s "-screen 0 600x900x24" "$game" --offline --window --script "$here/ads.drive" --data-dir "$work/data" \
  --size 450x720 --settings "$work/settings.json"
for shot in ads-title ads-rewarded ads-hint; do
  "$checker" "$shot.png" 450 720
done
