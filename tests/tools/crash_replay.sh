#!/usr/bin/env bash
# The drive scripts the crash check writes play in the real game: two kills
# in a row are searched on the first states, and every script written for
# a record left unwinnable (the kills cut at the frame of their commit) must
# run to its end in kelvarro, its expects on the record the kill left
# holding, and leave in the store the record the search continued. A game
# that no second kill can lose writes none: nothing to play.
#   tests/tools/crash_replay.sh BUILD_DIR
set -euo pipefail
build=$1
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarro-crash-replay-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/kelvarro-proof" search --crashes 2 --max-states 1500 --jobs "$jobs" --script-out "$work/kill.drive" \
  > "$work/report.txt" 2>&1 || true
grep -v '^\[debug\]' "$work/report.txt" | grep -E '^(crash records|unwinnable after a crash|soft-locks reached only)' || true
grep -Eq '^crash records [0-9]+ \([0-9]+ new states\), unwinnable after a crash: [0-9]+$' "$work/report.txt"
played=0
for script in "$work"/kill.drive "$work"/kill.drive.*.drive; do
  [ -s "$script" ] || continue
  grep -q '^kill$' "$script" || { echo "$script: no kill in it"; exit 1; }
  mkdir -p "$work/data-$played"
  "$build/kelvarro" --data-dir "$work/data-$played" --script "$script" > /dev/null
  # The store holds the very record the search continued, flight count too.
  if [ -f "$script.save.json" ]; then
    "$build/kelvarro" --data-dir "$work/data-$played" --dump-save > "$work/dump-$played.json"
    python3 -c 'import json, sys; sys.exit(json.load(open(sys.argv[1])) != json.load(open(sys.argv[2])))' \
      "$work/dump-$played.json" "$script.save.json" || { echo "$script: the store holds another record"; exit 1; }
  fi
  played=$((played + 1))
done
echo "crash scripts played in the game: $played"
