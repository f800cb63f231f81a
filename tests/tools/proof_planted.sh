#!/usr/bin/env bash
# A copy of the game whose string in the toilet tank gives nothing: the
# search must call the game lost, and the drive script it writes must play
# from a fresh install to the lost state.
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarro-planted-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$build/assets" "$work/assets"
cp "$build/kelvarro" "$build/kelvarro-proof" "$work/"
sed -i 's/"_objId": "OBJ_HIMO"/"_objId": "OBJ_WATER"/' "$work/assets/Prefabs/himoPf.json"
grep -q OBJ_WATER "$work/assets/Prefabs/himoPf.json"

set +e
"$work/kelvarro-proof" search --script-out "$work/lock.drive" > "$work/report.txt" 2>&1
rc=$?
set -e
cat "$work/report.txt" | grep -v '^\[debug\]' || true
[ "$rc" -eq 1 ] || { echo "the search passed a game that cannot be won (status $rc)"; exit 1; }
grep -q '^ending reached: no$' "$work/report.txt"
grep -Eq '^soft-lock: state [0-9]+ at depth [0-9]+' "$work/report.txt"
grep -q 'items never carried:.*ITEM_HIMO' "$work/report.txt"
tail -n 1 "$work/report.txt" | grep -Eq '^states [1-9][0-9]*, edges [0-9]+, soft-locks [1-9][0-9]*, largest inventory [0-9]+$'
# The path plays in the real game to the state it names.
[ -s "$work/lock.drive" ]
mkdir "$work/data"
"$work/kelvarro" --data-dir "$work/data" --script "$work/lock.drive" > /dev/null
echo "planted soft-lock found and replayed"
