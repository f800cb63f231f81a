#!/usr/bin/env bash
# A real window session under Xvfb, played with xdotool clicks and a resize
# and recorded with --record, replays headless to the identical dump.
set -euo pipefail
game=$1; save=$2; work=$3
command -v xdotool >/dev/null || { echo "xdotool is missing (tools/deps.sh installs it)"; exit 1; }
rm -rf "$work"; mkdir -p "$work"; cd "$work"
"$game" --data-dir "$work/live" --write-save "$save"
"$game" --data-dir "$work/replay" --write-save "$save"
# The live side waits while the player (xdotool) plays, dumping the state
# every quarter second so the player acts only once the screen is ready; at
# the end the state is dumped to compare with the replay's.
# Long enough for a loaded machine: the player waits for each screen, up to
# 20 s apiece, so the live side must outlast the slowest session.
for _ in $(seq 360); do printf 'wait 0.25\ndump now.json\n'; done > live.drive
echo "dump live.json" >> live.drive

cat > player.sh <<'PLAYER'
#!/usr/bin/env bash
set -euo pipefail
game=$1; live=$2
"$game" --window --script "$live" --record rec.drive --data-dir live --size 450x720 &
pid=$!
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name '^Kelvarro$' 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "no game window"; kill "$pid"; exit 1; }
size=(450 720)
# A click on design point X Y through the fit of the window's size: the view
# scaled to fit whole and centred.
click() {
  read -r px py < <(awk -v w="${size[0]}" -v h="${size[1]}" -v x="$1" -v y="$2" 'BEGIN {
    s = w / 720; if (h / 1152 < s) s = h / 1152; printf "%d %d\n", w / 2 + x * s, h / 2 - y * s }')
  xdotool mousemove --window "$wid" "$px" "$py" click 1
}
resize() { size=("$1" "$2"); xdotool windowsize "$wid" "$1" "$2"; sleep 0.5; }
# Waits until the game shows scene $1 with no fade running.
ready() {
  for _ in $(seq 200); do
    if grep -q "\"scene\": \"$1\"" now.json 2>/dev/null && grep -q '"fading": false' now.json 2>/dev/null; then
      sleep 0.3
      return 0
    fi
    sleep 0.1
  done
  echo "the game never showed $1"; return 1
}
ready TitleScene
click -160 -58     # the title's continue
ready GameScene
resize 1000 720
click -300 516     # the back button, wide window
ready TitleScene
resize 450 1000
click -160 -58     # continue again, tall window
ready GameScene
resize 450 720
click -180 -404    # select the second slot's item
wait "$pid"
PLAYER
xvfb-run -a -s "-screen 0 1400x1100x24" bash player.sh "$game" live.drive

cat rec.drive
# Three taps reached the game: continue, back, continue, then the slot.
[ "$(grep -c '^\(tap\|click\) xy' rec.drive)" -eq 4 ] || { echo "expected four taps in the recording"; exit 1; }
{ cat rec.drive; echo "expect scene GameScene"; echo "expect selected 3"; echo "dump replay.json"; } > replay.drive
"$game" --script replay.drive --data-dir "$work/replay" --size 450x720
cmp live.json replay.json
echo "the recorded session replays to the identical dump"
