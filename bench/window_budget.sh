#!/usr/bin/env bash
# The window budgets, under Xvfb: CPU of sitting on a still view and peak
# memory, for the game against a bare SDL window presenting at 60 fps.
# Usage: bench/window_budget.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build}; secs=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
printf 'wait %s\n' "$secs" > "$work/still.drive"
measure() {  # prints "cpu_seconds max_rss_kib"
  /usr/bin/time -f "%U %S %M" -o "$work/t" "$@" > /dev/null 2>&1 || true
  awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$work/t"
}
# One X server for both, so its own work is counted for neither.
display=:$((RANDOM % 400 + 100))
Xvfb "$display" -screen 0 600x900x24 -nolisten tcp > /dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display
read -r bare_cpu bare_rss < <(measure "$build/bench/bare_window" "$secs")
read -r game_cpu game_rss < <(measure "$build/kelvarro" --window --script "$work/still.drive" --data-dir "$work/data")
echo "still view for ${secs} s under Xvfb (CPU seconds, peak RSS MiB):"
printf '  bare window  cpu %6.2f   rss %6.1f\n' "$bare_cpu" "$(echo "$bare_rss / 1024" | bc -l)"
printf '  game title   cpu %6.2f   rss %6.1f\n' "$game_cpu" "$(echo "$game_rss / 1024" | bc -l)"
printf '  cpu ratio %.2f (budget 0.50), memory above bare %.1f MiB (budget 40)\n' \
  "$(echo "$game_cpu / ($bare_cpu + 0.001)" | bc -l)" "$(echo "($game_rss - $bare_rss) / 1024" | bc -l)"
