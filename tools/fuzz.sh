#!/usr/bin/env bash
# Runs every libFuzzer target at once, each from its seed corpus in
# fuzz/corpus/NAME, and prints one line a target and one in all.
#   tools/fuzz.sh [--seconds S | --runs N] [--build DIR] [TARGET...]
# Default: 60 s each (the CI run). The long run: tools/fuzz.sh --runs 1000000.
# A run fails on a crash, a sanitizer report, an input slower than 1 s or
# memory past 2 GB; the input that did it is kept under DIR/fuzz-artifacts.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=60; runs=""; build=build-fuzz; targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n 2,8p "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi
limit=(-max_total_time="$seconds")
[ -n "$runs" ] && limit=(-runs="$runs")
work="$build/fuzz-work"; artifacts="$build/fuzz-artifacts"
mkdir -p "$work" "$artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

pids=()
for t in "${targets[@]}"; do
  bin="$build/fuzz/${t}_fuzz"
  if [ ! -x "$bin" ]; then echo "fuzz $t: no target $bin (cmake --preset fuzz && cmake --build --preset fuzz)"; exit 2; fi
  # New inputs go to the work corpus; the seeds in the repository stay as they are.
  mkdir -p "$work/$t"
  "$bin" "${limit[@]}" -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$t-" "$work/$t" "fuzz/corpus/$t" > "$work/$t.log" 2>&1 &
  pids+=($!)
done

failed=0; total=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  wait "${pids[$i]}"; rc=$?
  log="$work/$t.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  corpus=$(find "$work/$t" -type f | wc -l)
  total=$((total + ${execs:-0}))
  if [ "$rc" -eq 0 ]; then
    echo "fuzz $t: ${execs:-?} inputs in ${took:-?} s, corpus $corpus, peak ${rss:-?} MB, no crash"
  else
    failed=$((failed + 1))
    why=$(grep -m1 -E "ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error|SUMMARY" "$log")
    echo "fuzz $t: FAILED (exit $rc) after ${execs:-?} inputs: ${why:-see $log}"
    grep -m3 -E "^artifact_prefix|Test unit written to" "$log" | sed 's/^/    /'
  fi
done
echo "fuzz: ${#targets[@]} targets, $total inputs, $failed failed"
[ "$failed" -eq 0 ]
