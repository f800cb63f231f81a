#!/usr/bin/env bash
# Two copies of the game on one data folder, as real processes: the first,
# in a window, holds the folder; the second is told so, plays on (and moves
# to another view) without saving; what the first had saved is untouched,
# and once the first has ended a new copy saves again.
set -euo pipefail
game=$1; save=$2; work=$3
rm -rf "$work"; mkdir -p "$work"; cd "$work"
data="$work/data"
"$game" --data-dir "$data" --write-save "$save"
"$game" --data-dir "$data" --dump-save > before.json

cat > first.drive <<'DRIVE'
wait 0.2
tap TitleSceneController.startBtn
idle
wait 6
DRIVE
cat > second.drive <<'DRIVE'
wait 0.2
expect log "another copy of the game holds"
expect visible dialogOk
tap dialogOk
tap TitleSceneController.startBtn
idle
tap @pushMoveDown
wait 2
DRIVE
cat > third.drive <<'DRIVE'
wait 0.2
tap TitleSceneController.startBtn
idle
tap @pushMoveDown
wait 2
DRIVE

xvfb-run -a -s "-screen 0 600x900x24" "$game" --offline --window --script first.drive --data-dir "$data" \
  --size 450x720 > first.out 2>&1 &
first=$!
# The first copy takes the folder before its window opens: wait until its
# lock is held (the lock file itself is left by the save written above), on
# a loaded machine the window's server can take seconds to start.
held=0
for _ in $(seq 300); do
  if ! flock -n "$data/kelvarro.lock" true 2> /dev/null; then held=1; break; fi
  sleep 0.1
done
[[ $held == 1 ]] || { echo "the first copy never took the folder"; cat first.out; exit 1; }
"$game" --offline --script second.drive --data-dir "$data" > second.out 2>&1 || { cat second.out; exit 1; }
"$game" --data-dir "$data" --dump-save > during.json
wait "$first" || { cat first.out; exit 1; }
cmp before.json during.json || { echo "the second copy wrote over the first's progress"; exit 1; }

"$game" --offline --script third.drive --data-dir "$data" > third.out 2>&1 || { cat third.out; exit 1; }
"$game" --data-dir "$data" --dump-save > after.json
if cmp -s before.json after.json; then echo "a copy started after the first had ended did not save"; exit 1; fi
if grep -q "another copy" third.out; then echo "the folder stayed taken after the first copy ended"; exit 1; fi
echo "two copies: the second saved nothing, the next one saves"
