#!/usr/bin/env bash
# The solvability search's speed: the full search of the shipped game and of
# the worked example (tests/content-example: the game with one optional
# item more), with one worker and with a worker a core, and on two cores
# (taskset -c 0,1) with two. Each line: wall seconds, states, unfolded
# states, states a second, the CPU seconds of every process, and the load
# average of the machine when the run began (other work shares the cores).
# The binaries and assets are copied aside first: a rebuild under a running
# search would pull them from under it.
#   bench/search.sh [BUILD_DIR] [ROUNDS]     (ROUNDS: runs a line, median; 1)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
rounds=${2:-1}
cores=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarro-bench-search-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$build/assets" "$work/assets"
cp "$build/kelvarro" "$build/kelvarro-proof" "$work/"
cp -r "$here/tests/content-example" "$work/example"

run() {  # label, wrapper ("" or taskset), jobs, extra args...
  local label=$1 wrap=$2 jobs=$3
  shift 3
  local best="" line
  for _ in $(seq "$rounds"); do
    local load t0 t1 cpu
    load=$(cut -d' ' -f1 /proc/loadavg)
    t0=$(date +%s.%N)
    # Bash's own timer: user and system time of the search and its workers.
    local TIMEFORMAT='%U %S'
    # shellcheck disable=SC2086
    { time $wrap "$work/kelvarro-proof" search --jobs "$jobs" "$@" > "$work/report" 2>&1 || true; } 2> "$work/cpu"
    t1=$(date +%s.%N)
    cpu=$(awk '{print $1 + $2}' "$work/cpu")
    local states unfolded
    states=$(tail -n 1 "$work/report" | sed -E 's/^states ([0-9]+),.*/\1/')
    unfolded=$(grep -E '^unfolded states' "$work/report" | sed -E 's/^unfolded states ([0-9]+).*/\1/')
    line=$(awk -v w="$t0" -v e="$t1" -v s="$states" -v u="$unfolded" -v c="$cpu" -v l="$load" \
      'BEGIN { t = e - w; printf "%8.1f s  %7d states  %7d unfolded  %7.0f states/s  cpu %7.1f s  load %s", t, s, u, s / t, c, l }')
    best+="$line"$'\n'
  done
  # The median run by wall time.
  printf '%-34s %s\n' "$label" "$(printf '%s' "$best" | sort -n | sed -n "$(( (rounds + 1) / 2 ))p")"
}

echo "search (full), $cores cores, rounds $rounds"
run "shipped game, 1 worker" "" 1
run "shipped game, $cores workers" "" "$cores"
run "shipped game, 2 cores, 2 workers" "taskset -c 0,1" 2
run "worked example, 1 worker" "" 1 --extra-assets "$work/example"
run "worked example, $cores workers" "" "$cores" --extra-assets "$work/example"
run "worked example, 2 cores, 2 workers" "taskset -c 0,1" 2 --extra-assets "$work/example"
