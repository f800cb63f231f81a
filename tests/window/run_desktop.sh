#!/usr/bin/env bash
# The desktop's window in a real X server (Xvfb): the size hints and icon
# the window manager reads, Escape pressed as a key (it asks before leaving,
# Escape again is "no"), and a link with no browser to open it (a notice,
# the address on the clipboard).
# usage: run_desktop.sh GAME WORK_DIR
set -euo pipefail
game=$1 work=$2
if [ -z "${KEL_IN_XVFB:-}" ]; then
  rm -rf "$work"; mkdir -p "$work"
  exec env KEL_IN_XVFB=1 xvfb-run -a -s "-screen 0 800x1000x24" bash "$0" "$@"
fi
fail() { echo "window.desktop: $*" >&2; [ -f "$work/game.log" ] && tail -20 "$work/game.log" >&2; exit 1; }
# Waits up to 10 s for the game's log to hold TEXT (a loaded machine is slow).
logged() { for _ in $(seq 100); do grep -q "$1" "$work/game.log" && return 0; sleep 0.1; done; return 1; }
# No opener on the game's PATH: every link fails, as on a desktop with no browser.
env PATH=/nonexistent "$game" --offline --lang ja --data-dir "$work/data" --size 450x720 --verbose \
  > "$work/game.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
id=
for _ in $(seq 100); do
  id=$(xdotool search --name '^Kelvarro$' 2>/dev/null | head -1) && [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || fail "no window"
sleep 1.5

xprop -id "$id" WM_NORMAL_HINTS > "$work/hints.txt"
grep -q "minimum size: 225 by 360" "$work/hints.txt" || { cat "$work/hints.txt" >&2; fail "no minimum size hint"; }
xprop -id "$id" _NET_WM_ICON > "$work/icon.txt"
grep -q "Icon (64 x 64)" "$work/icon.txt" || { head -2 "$work/icon.txt" >&2; fail "no window icon"; }

xdotool key --window "$id" Escape
logged "LeaveDialog: asked" || fail "Escape did not ask"
kill -0 $pid 2>/dev/null || fail "Escape left the game without asking"
xdotool key --window "$id" Escape
logged "LeaveDialog: no" || fail "Escape again was not \"no\""
kill -0 $pid 2>/dev/null || fail "the game left on \"no\""

# The privacy button of the title (design 69, -182; the window shows it at 0.625).
xdotool mousemove --window "$id" 268 474 click 1
logged "page notice: ページを開けませんでした" || fail "no notice for the link that failed"
grep -q "アドレスをコピーしました" "$work/game.log" || fail "the notice does not say the address was copied"
clip=$(xclip -o -selection clipboard 2>/dev/null || true)
[[ $clip == https://*privacy* ]] || fail "the clipboard holds \"$clip\", not the address"

# Escape, then "yes" (design -120, -60: left of and below the centre).
xdotool key --window "$id" Escape
for _ in $(seq 100); do [ "$(grep -c "LeaveDialog: asked" "$work/game.log")" -ge 2 ] && break; sleep 0.1; done
xdotool mousemove --window "$id" 150 397 click 1
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "\"yes\" did not end the game"
wait $pid || fail "the game ended with an error"
echo "window.desktop: hints, icon, Escape and a failed link as a player meets them"
