#!/usr/bin/env bash
# The sound and network parts are modules the game opens when a run first
# wants them: the game itself names none of their libraries, a headless
# offline run opens neither, a window opens its sound, and a damaged module
# costs the run its sound with one error line, nothing else.
set -euo pipefail
game=$(realpath "$1"); work=$2
build=$(dirname "$game")
rm -rf "$work"; mkdir -p "$work"

if readelf -d "$game" | grep -E 'NEEDED.*(SDL2_mixer|libcurl)'; then
  echo "the game links a library that belongs in a module"; exit 1
fi

cat > "$work/play.drive" <<'SCRIPT'
wait 0.5
tap TitleSceneController.newGameBtn
wait 3
expect scene FirstScene
SCRIPT
"$game" --offline --verbose --script "$work/play.drive" --data-dir "$work/headless" 2> "$work/headless.err"
if grep '^\[[a-z]*\] module ' "$work/headless.err"; then echo "a headless offline run opened a module"; exit 1; fi

{ cat "$work/play.drive"; echo 'expect log "module kelvarro-sound.so: opened"'; } > "$work/sound.drive"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 600x900x24" "$game" --offline --window --size 450x720 \
  --script "$work/sound.drive" --data-dir "$work/window" 2> "$work/window.err"
if grep '^\[error\]' "$work/window.err"; then echo "a window run with its sound module logged errors"; exit 1; fi

# A copy of the game beside a damaged module (its assets found from the build folder).
mkdir "$work/copy"; cp "$game" "$work/copy/"
echo "not a module" > "$work/copy/kelvarro-sound.so"
{ cat "$work/play.drive"; echo 'expect log "module kelvarro-sound.so: "'; } > "$work/damaged.drive"
(cd "$build" && SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 600x900x24" "$work/copy/kelvarro" --offline \
  --window --size 450x720 --script "$work/damaged.drive" --data-dir "$work/damaged" 2> "$work/damaged.err")
grep -q '^\[error\] module kelvarro-sound.so: .*kelvarro-sound.so' "$work/damaged.err" ||
  { echo "no error line named the damaged module:"; cat "$work/damaged.err"; exit 1; }
grep -q '^\[warning\] playing without sound' "$work/damaged.err" || { echo "no line said the sound is off"; exit 1; }
echo "modules: a window opens its sound; a damaged module costs the sound only"
