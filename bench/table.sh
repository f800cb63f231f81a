#!/usr/bin/env bash
# Every speed and memory figure of the game in one table, measured in one go
# under Xvfb (software GL) beside two floors: a bare SDL window presenting at
# 60 fps and one presenting only when an event comes. Beside each figure its
# goal and whether it is met. With a sound device, as a player has one: where
# the machine has no card (no /dev/snd, no sound server) SDL's dummy output
# stands in, a real audio thread paced like a card's (SDL_AUDIODRIVER set
# beforehand wins). Window figures at three sizes (SIZES): 450x720 ships
# pre-rasterised pictures, the others rasterise their own off the frame
# thread while a shipped raster, scaled, stands in.
#   start-up          process start to the first title frame in a real window
#                     (median of 5), at each size: as the game's own
#                     screenshot of it is written, and as the X server has
#                     it (bench/x_first_frame reads the window's pixels back
#                     from the server until they show a frame)
#   memory            peak RSS and private (anonymous) memory after 15 s on a
#                     view, and the bare window's after 15 s, measured alike
#   still-view CPU    CPU time of every thread of the process over STILL
#                     seconds, from /proc (schedstat, in nanoseconds; clock
#                     ticks where the kernel keeps no schedstat): the title,
#                     and a view of the first cell entered by a click, at
#                     each size
#   headless speed    the whole-game walkthrough, process start to exit, with
#                     its screenshots (the goal) and without them (beside it,
#                     no goal of its own) (game seconds per wall second,
#                     median of 9, timed around the game's process), with
#                     --offline and without it (a run without a window is
#                     offline unless its settings name a feed host)
#   view entry        a tour of the views at each size (bench_tour, median of 3 runs):
#                     first visits, revisits after evictions (on a budget
#                     squeezed till they happen), a later
#                     launch's first visits; headless CPU of the longest
#                     frame, and in the window the longest present-to-present
#                     gap and the frame slots the gaps skipped (the rule is in
#                     bench_tour.cpp's header)
#   save latency      one save of the progress on the real store, p50/p99/max
#                     (median of 3 runs)
# Nothing here needs a network (the runs without --offline find none asked).
# Usage: bench/table.sh [BUILD_DIR] [STILL_SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd); still=${2:-30}
game=$build/kelvarro
work=$(mktemp -d)
display=:$((RANDOM % 400 + 100))
sizes=(450x720 600x960 1080x1728)
if [ -z "${SDL_AUDIODRIVER:-}" ] && [ ! -e /dev/snd ] && ! { command -v pactl > /dev/null && pactl info > /dev/null 2>&1; }; then
  export SDL_AUDIODRIVER=dummy
fi
sound=${SDL_AUDIODRIVER:-"the machine's own"}
Xvfb "$display" -screen 0 1200x1800x24 -nolisten tcp > /dev/null 2>&1 &
xpid=$!
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done; kill $xpid 2> /dev/null; rm -rf "$work"; }
trap cleanup EXIT
sleep 1
export DISPLAY=$display
hz=$(getconf CLK_TCK)
now_us() { echo $(($(date +%s%N) / 1000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# is A OP B (OP one of <= >= ==), for decimals; "-" (not measured) is never met
meets() { [ "$1" != - ] && [ "$3" != - ] && [ "$(echo "$1 $2 $3" | bc -l)" = 1 ]; }
verdict() { if meets "$@"; then echo ok; else echo MISSED; fi; }
row() { printf '  %-42s %-50s %-24s %s\n' "$1" "$2" "$3" "$4"; }

# ---- start-up to the first title frame, in a window, at each size
printf 'screenshot %s/first.png\n' "$work" > "$work/first.drive"
startup_at() {  # WxH: median microseconds of 5 runs
  for i in 1 2 3 4 5; do
    rm -rf "$work/first.png" "$work/fd"
    t0=$(now_us)
    "$game" --window --size "$1" --offline --data-dir "$work/fd" --script "$work/first.drive" > /dev/null 2>&1 &
    p=$!
    while [ ! -s "$work/first.png" ] && kill -0 $p 2> /dev/null; do sleep 0.001; done
    echo $(($(now_us) - t0))
    wait $p || true
  done | median
}
xstartup_at() {  # WxH: median microseconds of 5 runs, "-" without the X reader
  [ -x "$build/bench/x_first_frame" ] || { echo -; return; }
  for i in 1 2 3 4 5; do
    rm -rf "$work/fd"
    "$build/bench/x_first_frame" 10 "$game" --size "$1" --offline --data-dir "$work/fd" 2> /dev/null || true
  done | median
}
declare -A startup xstartup
for z in "${sizes[@]}"; do startup[$z]=$(startup_at "$z"); xstartup[$z]=$(xstartup_at "$z"); done

# ---- memory after 15 s: on a view of the first cell, and the bare window
memory_of() {  # PID: "peak-RSS-MiB private-MiB"
  awk '/^VmHWM/{h=$2} /^RssAnon/{a=$2} END{printf "%.1f %.1f", h/1024, a/1024}' "/proc/$1/status" 2> /dev/null || echo "- -"
}
echo '{"NOW_AREANO": 1, "NEWGAME_FLG": 1, "FIRST_FLG": 1}' > "$work/game.json"
fresh_game() { rm -rf "$1"; "$game" --data-dir "$1" --write-save "$work/game.json" > /dev/null 2>&1; }
fresh_game "$work/mem"
printf 'tap TitleSceneController.startBtn\nwait 2\nexpect scene GameScene\nwait 13\n' > "$work/mem.drive"
"$game" --window --size 450x720 --offline --data-dir "$work/mem" --script "$work/mem.drive" > /dev/null 2>&1 &
p=$!
sleep 14.5
mem=$(memory_of $p)
wait $p || true
"$build/bench/bare_window" 17 > /dev/null 2>&1 &
p=$!; pids+=($p)
sleep 14.5
baremem=$(memory_of $p)
kill $p 2> /dev/null || true

# ---- still-view CPU: the real window loop, and the two floors
cpu_ns() {  # PID: CPU nanoseconds of all its threads so far
  if [ -r "/proc/$1/schedstat" ]; then
    cat /proc/"$1"/task/*/schedstat 2> /dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'
  else
    awk -v hz="$hz" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
  fi
}
cpu_of() {  # PID: per cent of a core over $still seconds, from now
  local a b
  a=$(cpu_ns "$1"); sleep "$still"; b=$(cpu_ns "$1")
  printf '%.3f\n' "$(echo "($b - $a) / 10000000 / $still" | bc -l)"
}
"$build/bench/bare_window" $((still + 5)) > /dev/null 2>&1 &
p=$!; pids+=($p); sleep 2; bare60=$(cpu_of $p); kill $p 2> /dev/null || true
"$build/bench/bare_window" $((still + 5)) events > /dev/null 2>&1 &
p=$!; pids+=($p); sleep 2; bareev=$(cpu_of $p); kill $p 2> /dev/null || true
declare -A title view
for z in "${sizes[@]}"; do
  rm -rf "$work/st"
  "$game" --size "$z" --offline --data-dir "$work/st" > /dev/null 2>&1 &
  # Past the sound device's rest: a thread that ends inside the measured
  # seconds takes its counted time with it.
  p=$!; pids+=($p); sleep 8; title[$z]=$(cpu_of $p); kill $p 2> /dev/null || true
  fresh_game "$work/sv"
  "$game" --size "$z" --offline --data-dir "$work/sv" > /dev/null 2>&1 &
  p=$!; pids+=($p); sleep 4
  win=$(xdotool search --sync --name Kelvarro | head -1)
  # "つづきから" on the title: (125, 396) at 450 x 720, in proportion at other sizes
  w=${z%x*}
  xdotool mousemove --window "$win" $((125 * w / 450)) $((396 * w / 450)) click 1
  # Past the sound device's rest after the click's sound.
  sleep 8
  view[$z]=$(cpu_of $p); kill $p 2> /dev/null || true
done

# ---- headless speed of the whole-game walkthrough, process start to exit
walk=$here/tests/drive/walkthrough_full.drive
cp "$walk" "$work/shots.drive"
grep -v '^screenshot' "$walk" > "$work/noshots.drive"
cp "$walk" "$work/dump.drive"; echo "dump $work/end.json" >> "$work/dump.drive"
(cd "$work" && "$game" --offline --data-dir "$work/wd" --script "$work/dump.drive" > /dev/null 2>&1)
frames=$(grep -m1 '"frame"' "$work/end.json" | tr -dc '0-9')
headless() {  # SCRIPT [--offline]: median wall microseconds of 9 runs on a fresh data folder
  # Timed around the game's own process, start to exit, not around the
  # shell's `date` processes either side of it.
  python3 - "$game" "$1" "$work" "${2:-}" << 'EOF'
import os, shutil, subprocess, sys, time
game, script, work, offline = sys.argv[1:5]
times = []
for _ in range(9):
    shutil.rmtree(os.path.join(work, "hd"), ignore_errors=True)
    t0 = time.perf_counter()
    subprocess.run([game] + ([offline] if offline else []) + ["--data-dir", os.path.join(work, "hd"), "--script", script],
                   cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times.append(time.perf_counter() - t0)
print(int(sorted(times)[len(times) // 2] * 1e6))
EOF
}
with=$(headless "$work/shots.drive" --offline); without=$(headless "$work/noshots.drive" --offline)
withon=$(headless "$work/shots.drive"); withouton=$(headless "$work/noshots.drive")
speed() { echo "scale=0; $frames / 60 * 1000000 / $1" | bc -l; }

# ---- view entry over the tour, and save latency (medians of 3 runs)
for i in 1 2 3; do
  "$build/bench/bench_tour" --benchmark_format=json > "$work/tour$i.json" 2> /dev/null || true
  "$build/bench/bench_save_game" --benchmark_format=json > "$work/save$i.json" 2> /dev/null || true
done
stat() {  # PATTERN NAME-PART COUNTER: median over the runs, "-" when no run has it
  python3 - "$@" "$work" << 'EOF'
import glob, json, sys
pattern, part, key, work = sys.argv[1:5]
vals = []
for f in sorted(glob.glob(work + "/" + pattern)):
    try:
        d = json.load(open(f))
    except Exception:
        continue
    for b in d.get("benchmarks", []):
        if part in b["name"] and key in b and not b.get("error_occurred"):
            vals.append(b[key])
vals.sort()
print("%.1f" % vals[(len(vals) - 1) // 2] if vals else "-")
EOF
}
tour() { stat 'tour*.json' "window:$1/width:${tourw:-450}" "$2"; }
whole() { echo "${1%.*}"; }

ms() { echo "scale=1; $1 / 1000" | bc -l | sed 's/^\./0./'; }
read -r hwm anon <<< "$mem"
read -r barehwm bareanon <<< "$baremem"
memcap=$( [ "$bareanon" != - ] && echo "$bareanon + 40" | bc -l || echo -)
xwith=$(speed "$with"); xwithout=$(speed "$without")
xwithon=$(speed "$withon"); xwithouton=$(speed "$withouton")

echo "Kelvarro figures (Xvfb, software GL, windows at ${sizes[*]}; headless 720x1152; sound: $sound)"
row "figure" "measured" "goal" ""
for z in "${sizes[@]}"; do
  su=$(ms "${startup[$z]}")
  row "start-up to the first title frame, $z" "$su ms" "<= 300 ms" "$(verdict "$su" '<=' 300)"
  xs=-; [ -n "${xstartup[$z]}" ] && [ "${xstartup[$z]}" != - ] && xs=$(ms "${xstartup[$z]}")
  row "  the same as the X server has it" "$xs ms" "<= 300 ms" "$(verdict "$xs" '<=' 300)"
done
row "memory after 15 s on a view" "peak RSS $hwm MiB, private $anon MiB" "private <= $memcap MiB" "$(verdict "$anon" '<=' "$memcap")"
row "memory after 15 s, bare window at 60 fps" "peak RSS $barehwm MiB, private $bareanon MiB" "(the floor)" ""
row "still-view CPU, bare window at 60 fps" "$bare60 % of a core" "(a floor)" ""
row "still-view CPU, bare window on events only" "$bareev % of a core" "(a floor)" ""
for z in "${sizes[@]}"; do
  row "still-view CPU, title, $z" "${title[$z]} % of a core" "<= 0.05 %" "$(verdict "${title[$z]}" '<=' 0.05)"
  row "still-view CPU, a view of the first cell, $z" "${view[$z]} % of a core" "<= 0.05 %" "$(verdict "${view[$z]}" '<=' 0.05)"
done
row "walkthrough headless, with screenshots" "$(ms "$with") ms, ${xwith}x real time" ">= 1000x" "$(verdict "$xwith" '>=' 1000)"
row "walkthrough headless, no screenshots" "$(ms "$without") ms, ${xwithout}x real time" "(beside it)" ""
row "  the same without --offline, screenshots" "$(ms "$withon") ms, ${xwithon}x real time" ">= 1000x" "$(verdict "$xwithon" '>=' 1000)"
row "  the same without --offline, none" "$(ms "$withouton") ms, ${xwithouton}x real time" "(beside it)" ""
headless_row() {  # LABEL PASS WORST-GOAL-MS
  local med worst over
  med=$(tour 0 "$2_median_ms"); worst=$(tour 0 "$2_worst_ms"); over=$(whole "$(tour 0 "$2_dropped")")
  row "$1" "$med / $worst ms, $over frames over 1/60 s" "worst <= $3 ms" "$(verdict "$worst" '<=' "$3")"
}
for tourw in 450 600 1080; do
  tz="${tourw}x$((tourw * 8 / 5))"
  headless_row "tour $tz, headless CPU: first visits" first 50
  headless_row "tour $tz, headless CPU: revisits" revisit 16
  headless_row "tour $tz, headless CPU: later launch" relaunch 16
  window_row() {  # LABEL PASS MOST-DROPPED-A-VISIT
    local med worst dropped most goal
    med=$(tour 1 "$2_median_ms"); worst=$(tour 1 "$2_worst_ms")
    dropped=$(whole "$(tour 1 "$2_dropped")"); most=$(whole "$(tour 1 "$2_most_dropped")")
    if [ "$3" = 0 ]; then goal="no dropped frame"; else goal="<= $3 dropped a visit"; fi
    row "$1" "$med / $worst ms, $dropped dropped (most $most a visit)" "$goal" "$(verdict "$most" '<=' "$3")"
  }
  window_row "tour $tz, window gap: first visits" first 1
  window_row "tour $tz, window gap: revisits (evicted)" revisit 0
  window_row "tour $tz, window gap: later launch (cache)" relaunch 0
  held=$(tour 0 pictures_MiB); all=$(tour 0 all_views_MiB); budget=$(tour 0 picture_budget_MiB)
  row "tour $tz, picture memory held at most" "$held MiB (budget $budget)" "<= $budget MiB" "$(verdict "$held" "<=" "$budget")"
  row "tour $tz, every view's pictures at once" "$all MiB" "<= $budget MiB (all cached)" "$(verdict "$all" "<=" "$budget")"
  row "tour $tz, pictures loaded again on revisits" "$(whole "$(tour 0 revisit_pictures_loaded)") (first visits $(whole "$(tour 0 first_pictures_loaded)")), budget $(tour 0 revisit_budget_MiB) MiB" "(revisits really load)" ""
done
p99=$(stat 'save*.json' SaveGameData p99_us)
row "save latency p50 / p99 / max" "$(stat 'save*.json' SaveGameData p50_us) / $p99 / $(stat 'save*.json' SaveGameData max_us) us" "p99 <= 2000 us" "$(verdict "$p99" '<=' 2000)"
