#!/usr/bin/env bash
# Copies of the game with a fault planted in their data, each searched in
# full: the search must call the game lost, name what was never had, and
# the drive script it writes must play from a fresh install to the state
# it names.
#   tests/tools/proof_planted.sh BUILD_DIR
set -euo pipefail
build=$1
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvarro-planted-XXXXXX")
trap 'rm -rf "$work"' EXIT

# name | file under assets/ | sed expression | a line the report must hold
plants=(
  "string unobtainable|Prefabs/himoPf.json|s/\"_objId\": \"OBJ_HIMO\"/\"_objId\": \"OBJ_WATER\"/|items never carried:.*ITEM_HIMO"
  "recipe removed|content.json|/\"items\": \[\"ITEM_KINOBOU\", \"ITEM_KAGIZUME\"\]/d|items never carried:.*ITEM_TATAMI_KAGI"
  "switch never set|content.json|s/\"templates\": \[\"hariPf\", \"shokujiZoomPf\"\]/\"templates\": [\"shokujiZoomPf\"]/|items never carried:.*ITEM_KAGIZUME"
)

for plant in "${plants[@]}"; do
  IFS='|' read -r name file edit expect <<< "$plant"
  dir="$work/${name// /-}"
  mkdir -p "$dir/data"
  cp -r "$build/assets" "$dir/assets"
  cp "$build/kelvarro" "$build/kelvarro-proof" "$dir/"
  before=$(md5sum < "$dir/assets/$file")
  sed -i "$edit" "$dir/assets/$file"
  [ "$before" != "$(md5sum < "$dir/assets/$file")" ] || { echo "$name: the plant changed nothing"; exit 1; }

  set +e
  "$dir/kelvarro-proof" search --jobs "$jobs" --script-out "$dir/lock.drive" > "$dir/report.txt" 2>&1
  rc=$?
  set -e
  grep -v '^\[debug\]' "$dir/report.txt" | sed "s/^/$name: /" || true
  [ "$rc" -eq 1 ] || { echo "$name: the search passed a game that cannot be won (status $rc)"; exit 1; }
  grep -q '^ending reached: no$' "$dir/report.txt"
  grep -Eq '^soft-lock: state [0-9]+ at depth [0-9]+' "$dir/report.txt"
  grep -Eq "$expect" "$dir/report.txt"
  grep -Eq '^unfolded states [0-9]+' "$dir/report.txt"
  tail -n 1 "$dir/report.txt" |
    grep -Eq '^states [1-9][0-9]*, edges [0-9]+, soft-locks [1-9][0-9]*, largest inventory [0-9]+$'
  # The path plays in the real game to the state it names.
  [ -s "$dir/lock.drive" ]
  "$dir/kelvarro" --data-dir "$dir/data" --script "$dir/lock.drive" > /dev/null
  echo "$name: soft-lock found and replayed"
done
echo "planted soft-locks found and replayed: ${#plants[@]}"
