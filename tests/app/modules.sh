#!/usr/bin/env bash
# The SDL platform, the system font's lookup, the sound and the network are
# modules the game opens when a run first wants them: the game itself names
# none of their libraries, a headless offline run opens none, a headless
# screenshot opens the platform, a window opens its sound, and a damaged
# module costs the run its sound, or its screenshots, with an error line.
set -euo pipefail
# PLATFORM: "module", or "linked" for a sanitizer build, which links the SDL
# platform in (its checks are left out then).
game=$(realpath "$1"); work=$2; platform=${3:-module}
build=$(dirname "$game")
rm -rf "$work"; mkdir -p "$work"

inModule='SDL2|libcurl|fontconfig|freetype|png'
[ "$platform" = module ] || inModule='SDL2_mixer|libcurl'
if readelf -d "$game" | grep -E "NEEDED.*($inModule)"; then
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

{
  cat "$work/play.drive"
  echo "screenshot $work/shot.png"
  if [ "$platform" = module ]; then echo 'expect log "module kelvarro-sdl.so: opened"'; fi
} > "$work/shot.drive"
LD_DEBUG=files "$game" --offline --script "$work/shot.drive" --data-dir "$work/shot" 2> "$work/shot.libs"
[ -s "$work/shot.png" ] || { echo "the headless screenshot was not written"; exit 1; }
# The game's own PNGs are read without the picture library: a screenshot of
# a view with its rasters baked never loads it.
if [ "$platform" = module ] && grep -q 'file=libSDL2_image' "$work/shot.libs"; then
  echo "a headless screenshot loaded the picture library"; exit 1
fi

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
if [ "$platform" != module ]; then
  echo "modules: a window opens its sound; a damaged module costs the sound only (the platform is linked in)"
  exit 0
fi
# A damaged platform module: the screenshot fails on its own line, naming
# the module, and nothing else of the run is lost.
mkdir "$work/copy-sdl"; cp "$game" "$work/copy-sdl/"
echo "not a module" > "$work/copy-sdl/kelvarro-sdl.so"
{ cat "$work/play.drive"; echo "screenshot $work/lost.png"; } > "$work/lost.drive"
status=0
(cd "$build" && "$work/copy-sdl/kelvarro" --offline --script "$work/lost.drive" --data-dir "$work/lost" \
  2> "$work/lost.err") || status=$?
[ "$status" = 2 ] || { echo "a screenshot without its platform module ended with $status, not 2"; exit 1; }
grep -q '^\[error\] module kelvarro-sdl.so: .*kelvarro-sdl.so' "$work/lost.err" ||
  { echo "no error line named the damaged platform module:"; cat "$work/lost.err"; exit 1; }
grep -q "lost.drive:5: could not write the screenshot $work/lost.png" "$work/lost.err" ||
  { echo "the failed screenshot did not name its line:"; cat "$work/lost.err"; exit 1; }
echo "modules: a screenshot opens the platform, a window its sound; a damaged module costs its part only"
