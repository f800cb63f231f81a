#!/usr/bin/env bash
# The window budgets, under Xvfb, against a bare SDL window presenting at
# 60 fps: the CPU of sitting on a still view (the title, and a view of the
# first cell) and the peak memory. Each program runs twice, SHORT and LONG
# seconds; the difference is the cost of sitting still, free of start-up
# and picture loading.
# Memory is the peak of the private (anonymous) pages, sampled while the
# game walks through five views of the first cell: the file-backed pages
# are shared library code and mapped files (with software GL, much of it is
# the shader compiler's code, paged in once the first textured quad is
# drawn), which the peak RSS also counts; both are printed.
# Usage: bench/window_budget.sh [BUILD_DIR] [SHORT] [LONG]
set -euo pipefail
build=$(cd "${1:-build}" && pwd); short=${2:-4}; long=${3:-14}
work=$(mktemp -d)
display=:$((RANDOM % 400 + 100))
Xvfb "$display" -screen 0 600x900x24 -nolisten tcp > /dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display
echo '{"NOW_AREANO": 1, "NEWGAME_FLG": 1, "FIRST_FLG": 1}' > "$work/game.json"
"$build/kelvarro" --data-dir "$work/game" --write-save "$work/game.json" > /dev/null 2>&1

measure() {  # prints "cpu_seconds max_rss_kib"
  /usr/bin/time -f "%U %S %M" -o "$work/t" "$@" > /dev/null 2>&1 || true
  awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$work/t"
}
script() {  # NAME SECONDS [into-game]
  if [ "${3:-}" = game ]; then
    printf 'tap TitleSceneController.startBtn\nwait 2\nexpect scene GameScene\nwait %s\n' "$2" > "$work/$1.drive"
  else
    printf 'wait %s\n' "$2" > "$work/$1.drive"
  fi
}
script t_short "$short"; script t_long "$long"
script g_short "$short" game; script g_long "$long" game

read -r b1 _ < <(measure "$build/bench/bare_window" "$short")
read -r b2 bare_rss < <(measure "$build/bench/bare_window" "$long")
read -r t1 _ < <(measure "$build/kelvarro" --offline --window --script "$work/t_short.drive" --data-dir "$work/title")
read -r t2 title_rss < <(measure "$build/kelvarro" --offline --window --script "$work/t_long.drive" --data-dir "$work/title")
read -r g1 _ < <(measure "$build/kelvarro" --offline --window --script "$work/g_short.drive" --data-dir "$work/game")
read -r g2 game_rss < <(measure "$build/kelvarro" --offline --window --script "$work/g_long.drive" --data-dir "$work/game")

sample() {  # runs "$@"; prints "peak_anon_kib peak_rss_kib"
  "$@" > /dev/null 2>&1 &
  local pid=$! pa=0 pr=0 a r
  while kill -0 "$pid" 2>/dev/null; do
    a=$(awk '/^RssAnon/{print $2}' "/proc/$pid/status" 2>/dev/null || true)
    r=$(awk '/^VmRSS/{print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$a" ] && [ "$a" -gt "$pa" ] && pa=$a
    [ -n "$r" ] && [ "$r" -gt "$pr" ] && pr=$r
    sleep 0.05
  done
  wait "$pid" 2>/dev/null || true
  echo "$pa $pr"
}
here=$(cd "$(dirname "$0")/.." && pwd)
walk=$here/tests/drive/scene_movedown_cell_a
"$build/kelvarro" --data-dir "$work/walk" --write-save "$walk.save.json" > /dev/null 2>&1
read -r bare_anon bare_peak < <(sample "$build/bench/bare_window" 6)
read -r walk_anon walk_peak < <(sample "$build/kelvarro" --offline --window --script "$walk.drive" --data-dir "$work/walk")

span=$((long - short))
per() { echo "($2 - $1) / $span" | bc -l; }
bare=$(per "$b1" "$b2"); title=$(per "$t1" "$t2"); game=$(per "$g1" "$g2")
mib() { echo "$1 / 1024" | bc -l; }
echo "sitting still under Xvfb, CPU seconds per second (and peak RSS):"
printf '  bare window          %.4f   (%.1f MiB)\n' "$bare" "$(mib "$bare_rss")"
printf '  title screen         %.4f   (%.1f MiB)   ratio %.2f of the bare window (budget 0.50)\n' \
  "$title" "$(mib "$title_rss")" "$(echo "$title / $bare" | bc -l)"
printf '  first cell view      %.4f   (%.1f MiB)   ratio %.2f of the bare window (budget 0.50)\n' \
  "$game" "$(mib "$game_rss")" "$(echo "$game / $bare" | bc -l)"
printf '  walking five views: private memory %.1f MiB above the bare window (budget 40); peak RSS %.1f MiB above\n' \
  "$(echo "($walk_anon - $bare_anon) / 1024" | bc -l)" "$(echo "($walk_peak - $bare_peak) / 1024" | bc -l)"
