#!/usr/bin/env bash
# The worked example searched in full, and again with its reel of thread
# made unobtainable (the reel's template names another object): the search
# must meet and carry the thread in the first, with no soft-lock and no hint
# row that misleads, and say it was never carried in the second, which, the
# thread being optional, is still won with no soft-lock.
# With MAX_STATES (not 0) only that many states are expanded, and only what
# a bounded run can tell is checked: the thread met and carried, or not.
#   tests/content-example/planted_gap.sh BUILD_DIR [MAX_STATES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
bound=${2:-0}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarro-gap-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$here" "$work/example"
sed -i 's/"_objId": "OBJ_ITO"/"_objId": "OBJ_WATER"/' "$work/example/Prefabs/itoPf.json"
grep -q OBJ_WATER "$work/example/Prefabs/itoPf.json"
search() {
  local out=$1
  shift
  "$build/kelvarro-proof" search --max-states "$bound" --jobs "$jobs" "$@" > "$out.raw" 2>&1 || true
  grep -v '^\[debug\]' "$out.raw" > "$out"
}
search "$work/whole.txt" --extra-assets "$here" --script-out "$work/lock.drive"
search "$work/gap.txt" --extra-assets "$work/example"
cat "$work/whole.txt" "$work/gap.txt"
# The example as shipped: the thread is met and carried, the game is won.
! grep -q 'items never carried:.*ITEM_ITO' "$work/whole.txt"
! grep -q 'objects never met:.*OBJ_ITO' "$work/whole.txt"
tail -n 1 "$work/whole.txt" | grep -Eq '^states [1-9][0-9]*, edges [0-9]+, soft-locks [0-9]+, largest inventory [0-9]+$'
grep -q 'items never carried:.*ITEM_ITO' "$work/gap.txt"
if [ "$bound" != 0 ]; then
  echo "the example's item is found, and its planted gap reported (the first $bound states)"
  exit 0
fi
grep -q '^ending reached: yes$' "$work/whole.txt"
if ! tail -n 1 "$work/whole.txt" | grep -q 'soft-locks 0,'; then
  mkdir "$work/data"
  "$build/kelvarro" --data-dir "$work/data" --extra-assets "$here" --script "$work/lock.drive" > /dev/null || true
  echo "the example can be lost; the shortest way there:"
  cat "$work/lock.drive"
  exit 1
fi
grep -q '^hint rows never reached: none$' "$work/whole.txt"
grep -q '^hint rows reached where they point at nothing left to do: none$' "$work/whole.txt"
# With the gap: the game is still won, and nothing locks.
grep -q '^ending reached: yes$' "$work/gap.txt"
tail -n 1 "$work/gap.txt" | grep -Eq 'soft-locks 0,'
echo "the example's item is found, and its planted gap reported"
