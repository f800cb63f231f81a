#!/usr/bin/env bash
# A copy of the game whose item window takes no tap: the first item gained
# holds the scene locked for good. The soak must catch it, shrink it to a
# few moves, and write a save and a drive script that show it again.
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarro-soak-planted-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$build/assets" "$work/assets"
cp "$build/kelvarro" "$build/kelvarro-proof" "$work/"
sed -i 's|"onTap": \[{"target": "../..", "method": "pushViewWindow"}\]|"onTap": []|' \
  "$work/assets/Prefabs/ItemPanel.json"
if grep -q pushViewWindow "$work/assets/Prefabs/ItemPanel.json"; then echo "the plant did not take"; exit 1; fi

set +e
"$work/kelvarro-proof" soak --taps 2000 --kills 0 --script-out "$work/failure.drive" > "$work/report.txt" 2>&1
rc=$?
set -e
grep -av '^\[debug\]' "$work/report.txt" | grep -a 'soak\|shrunk\|taps' || true
[ "$rc" -eq 1 ] || { echo "the soak passed a game that locks up (status $rc)"; exit 1; }
grep -aq 'soak failure after [0-9]* moves: the game never came to rest' "$work/report.txt"
moves=$(grep -ao 'shrunk to [0-9]* moves' "$work/report.txt" | grep -o '[0-9]*')
[ "$moves" -le 10 ] || { echo "the failure shrank only to $moves moves"; exit 1; }
tail -n 1 "$work/report.txt" | grep -Eq '^taps [0-9]+, restarts [0-9]+, kills 0 of 0, failures 1$'
# The save and the script show the lock-up in the real game: its idle fails.
mkdir "$work/data"
"$work/kelvarro" --data-dir "$work/data" --write-save "$work/failure.drive.save.json"
set +e
"$work/kelvarro" --data-dir "$work/data" --script "$work/failure.drive" > "$work/replay.txt" 2>&1
rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "the shrunk script did not fail (status $rc)"; cat "$work/failure.drive"; exit 1; }
grep -aq 'expected idle within' "$work/replay.txt"
echo "planted lock-up caught, shrunk to $moves moves and replayed"
