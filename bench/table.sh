#!/usr/bin/env bash
# Every speed and memory figure of the game in one table, measured in one go
# under Xvfb (software GL) beside two floors: a bare SDL window presenting at
# 60 fps and one presenting only when an event comes.
#   start-up          process start to the first title frame in a real window
#   memory            peak RSS and private (anonymous) memory after 15 s on a view
#   still-view CPU    /proc ticks of the real window loop over STILL seconds
#                     (the title, and a view of the first cell entered by a click)
#   headless speed    the whole-game walkthrough, process start to exit, with
#                     and without its screenshots (game seconds per wall second;
#                     --offline, so the figure is the game's, not a network's)
#   view entry        a tour of all 25 views (bench_tour): first visits,
#                     revisits after evictions, a later launch's first visits;
#                     headless CPU and the window's present-to-present gap
#   save latency      one save of the progress on the real store, p50/p99/max
# Usage: bench/table.sh [BUILD_DIR] [STILL_SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd); still=${2:-30}
game=$build/kelvarro
work=$(mktemp -d)
display=:$((RANDOM % 400 + 100))
Xvfb "$display" -screen 0 600x900x24 -nolisten tcp > /dev/null 2>&1 &
xpid=$!
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done; kill $xpid 2> /dev/null; rm -rf "$work"; }
trap cleanup EXIT
sleep 1
export DISPLAY=$display
hz=$(getconf CLK_TCK)
now_us() { echo $(($(date +%s%N) / 1000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
row() { printf '  %-44s %s\n' "$1" "$2"; }

# ---- start-up to the first title frame, in a window
printf 'screenshot %s/first.png\n' "$work" > "$work/first.drive"
for i in 1 2 3 4 5; do
  rm -rf "$work/first.png" "$work/fd"
  t0=$(now_us)
  "$game" --window --size 450x720 --offline --data-dir "$work/fd" --script "$work/first.drive" > /dev/null 2>&1 &
  p=$!
  while [ ! -s "$work/first.png" ] && kill -0 $p 2> /dev/null; do sleep 0.001; done
  echo $(($(now_us) - t0))
  wait $p || true
done | median > "$work/startup"

# ---- memory after 15 s on a view of the first cell
echo '{"NOW_AREANO": 1, "NEWGAME_FLG": 1, "FIRST_FLG": 1}' > "$work/game.json"
fresh_game() { rm -rf "$1"; "$game" --data-dir "$1" --write-save "$work/game.json" > /dev/null 2>&1; }
fresh_game "$work/mem"
printf 'tap TitleSceneController.startBtn\nwait 2\nexpect scene GameScene\nwait 13\n' > "$work/mem.drive"
"$game" --window --size 450x720 --offline --data-dir "$work/mem" --script "$work/mem.drive" > /dev/null 2>&1 &
p=$!
sleep 14.5
mem=$(awk '/^VmHWM/{h=$2} /^RssAnon/{a=$2} END{printf "%.1f %.1f", h/1024, a/1024}' /proc/$p/status 2> /dev/null || echo "- -")
wait $p || true

# ---- still-view CPU: the real window loop, and the two floors
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
cpu_of() {  # PID: per cent of a core over $still seconds, from now
  local a b
  a=$(ticks "$1"); sleep "$still"; b=$(ticks "$1")
  echo "scale=3; ($b - $a) * 100 / $hz / $still" | bc -l
}
"$build/bench/bare_window" $((still + 5)) > /dev/null 2>&1 &
p=$!; pids+=($p); sleep 2; bare60=$(cpu_of $p); kill $p 2> /dev/null || true
"$build/bench/bare_window" $((still + 5)) events > /dev/null 2>&1 &
p=$!; pids+=($p); sleep 2; bareev=$(cpu_of $p); kill $p 2> /dev/null || true
rm -rf "$work/st"
"$game" --size 450x720 --offline --data-dir "$work/st" > /dev/null 2>&1 &
p=$!; pids+=($p); sleep 4; title=$(cpu_of $p); kill $p 2> /dev/null || true
fresh_game "$work/sv"
"$game" --size 450x720 --offline --data-dir "$work/sv" > /dev/null 2>&1 &
p=$!; pids+=($p); sleep 4
win=$(xdotool search --sync --name Kelvarro | head -1)
# "つづきから" on the title, at 450 x 720
xdotool mousemove --window "$win" 125 396 click 1
sleep 4
view=$(cpu_of $p); kill $p 2> /dev/null || true

# ---- headless speed of the whole-game walkthrough, process start to exit
walk=$here/tests/drive/walkthrough_full.drive
cp "$walk" "$work/shots.drive"
grep -v '^screenshot' "$walk" > "$work/noshots.drive"
cp "$walk" "$work/dump.drive"; echo "dump $work/end.json" >> "$work/dump.drive"
(cd "$work" && "$game" --offline --data-dir "$work/wd" --script "$work/dump.drive" > /dev/null 2>&1)
frames=$(grep -m1 '"frame"' "$work/end.json" | tr -dc '0-9')
headless() {  # SCRIPT: median wall microseconds of 5 runs on a fresh data folder
  for i in 1 2 3 4 5; do
    rm -rf "$work/hd"
    t0=$(now_us)
    (cd "$work" && "$game" --offline --data-dir "$work/hd" --script "$1" > /dev/null 2>&1)
    echo $(($(now_us) - t0))
  done | median
}
with=$(headless "$work/shots.drive"); without=$(headless "$work/noshots.drive")
speed() { echo "scale=0; $frames / 60 * 1000000 / $1" | bc -l; }

# ---- view entry over the tour, and save latency
counter() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); b=[x for x in d['benchmarks'] if sys.argv[2] in x['name']]; print('%.1f' % b[0][sys.argv[3]] if b and sys.argv[3] in b[0] else '-')" "$@"; }
"$build/bench/bench_tour" --benchmark_format=json > "$work/tour.json" 2> /dev/null || true
"$build/bench/bench_save_game" --benchmark_format=json > "$work/save.json" 2> /dev/null || true
tour() {  # MODE PASS: "median / worst ms, N dropped"
  echo "$(counter "$work/tour.json" "window:$1" "$2_median_ms") / $(counter "$work/tour.json" "window:$1" "$2_worst_ms") ms, $(counter "$work/tour.json" "window:$1" "$2_dropped" | cut -d. -f1) frames over 1/60 s"
}

echo "Kelvarro figures (Xvfb, software GL, 450x720 window; headless 720x1152)"
row "start-up to the first title frame" "$(echo "scale=1; $(cat "$work/startup") / 1000" | bc -l) ms"
read -r hwm anon <<< "$mem"
row "memory after 15 s on a view" "peak RSS $hwm MiB, private $anon MiB"
row "still-view CPU, bare window at 60 fps" "$bare60 % of a core"
row "still-view CPU, bare window on events only" "$bareev % of a core"
row "still-view CPU, title" "$title % of a core"
row "still-view CPU, a view of the first cell" "$view % of a core"
row "walkthrough headless, with screenshots" "$(echo "scale=1; $with / 1000" | bc -l) ms, $(speed "$with")x real time"
row "walkthrough headless, no screenshots" "$(echo "scale=1; $without / 1000" | bc -l) ms, $(speed "$without")x real time"
row "tour, headless CPU: first visits" "$(tour 0 first)"
row "tour, headless CPU: revisits" "$(tour 0 revisit)"
row "tour, headless CPU: later launch" "$(tour 0 relaunch)"
row "tour, window gap: first visits" "$(tour 1 first)"
row "tour, window gap: revisits" "$(tour 1 revisit)"
row "tour, window gap: later launch (cache)" "$(tour 1 relaunch)"
row "tour, picture memory held at most" "$(counter "$work/tour.json" "window:0" pictures_MiB) MiB (budget 20; all 25 views: $(counter "$work/tour.json" "window:0" all_views_MiB) MiB)"
row "save latency p50 / p99 / max" "$(counter "$work/save.json" SaveGameData p50_us) / $(counter "$work/save.json" SaveGameData p99_us) / $(counter "$work/save.json" SaveGameData max_us) us"
