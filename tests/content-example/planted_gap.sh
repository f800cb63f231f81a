#!/usr/bin/env bash
# The worked example with its reel of thread made unobtainable (the reel's
# template names another object): the search must say the new item was
# never carried, and still find no soft-lock, since the thread is optional.
#   tests/content-example/planted_gap.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarro-gap-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$here" "$work/example"
sed -i 's/"_objId": "OBJ_ITO"/"_objId": "OBJ_WATER"/' "$work/example/Prefabs/itoPf.json"
grep -q OBJ_WATER "$work/example/Prefabs/itoPf.json"
search() {
  "$build/kelvarro-proof" search --extra-assets "$1" --max-states 1500 --jobs 4 2>&1 | grep -v '^\[debug\]'
}
search "$here" > "$work/whole.txt"
search "$work/example" > "$work/gap.txt" || true
cat "$work/gap.txt"
# The example as shipped: the thread is met and carried, nothing is lost.
grep -q '^hint rows reached where they point at nothing left to do: none$' "$work/whole.txt"
tail -n 1 "$work/whole.txt" | grep -Eq 'soft-locks 0,'
! grep -q 'items never carried:.*ITEM_ITO' "$work/whole.txt"
! grep -q 'objects never met:.*OBJ_ITO' "$work/whole.txt"
# With the gap: the item is reported never carried.
grep -q 'items never carried:.*ITEM_ITO' "$work/gap.txt"
tail -n 1 "$work/gap.txt" | grep -Eq 'soft-locks 0,'
echo "the example's item is found, and its planted gap reported"
