#!/usr/bin/env bash
# A player starting the game from a terminal sees errors and warnings only:
# the game's debug lines appear with --verbose, and are kept for `expect log`
# either way.
set -euo pipefail
game=$1; work=$2
rm -rf "$work"; mkdir -p "$work"
cat > "$work/play.drive" <<'SCRIPT'
wait 0.2
tap TitleSceneController.newGameBtn
wait 3
expect scene FirstScene
expect log "save store: opened"
SCRIPT
"$game" --offline --script "$work/play.drive" --data-dir "$work/quiet" 2> "$work/quiet.err"
if grep -q '^\[debug\]' "$work/quiet.err"; then
  echo "a default run printed debug lines:"; grep -m5 '^\[debug\]' "$work/quiet.err"; exit 1
fi
"$game" --offline --script "$work/play.drive" --data-dir "$work/verbose" --verbose 2> "$work/verbose.err"
if ! grep -q '^\[debug\] save store: opened' "$work/verbose.err"; then
  echo "--verbose printed no debug line:"; head -5 "$work/verbose.err"; exit 1
fi
# An error is shown without --verbose.
printf 'wait 0.1\n' > "$work/short.drive"
mkdir -p "$work/broken"; echo "not a save" > "$work/broken/save.db"
"$game" --offline --script "$work/short.drive" --data-dir "$work/broken" 2> "$work/broken.err"
grep -q '^\[error\] save store: .*moved aside' "$work/broken.err" || { echo "the error line was not shown"; cat "$work/broken.err"; exit 1; }
echo "quiet terminal: default run $(wc -l < "$work/quiet.err") lines, verbose run $(wc -l < "$work/verbose.err") lines"
