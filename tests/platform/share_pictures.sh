#!/usr/bin/env bash
# The share sheet of the desktop on a pictures folder that already holds
# pictures under the names it would pick and a data folder that holds an old
# screenshot: every share adds a new picture of its own frame, none is
# overwritten, and the old screenshot never goes out.
set -euo pipefail
game=$1; script=$2; save=$3; work=$4
rm -rf "$work"; mkdir -p "$work/data" "$work/Pictures"; cd "$work"
export XDG_PICTURES_DIR="$work/Pictures"

# Pictures already there under every name of the coming half minute.
now=$(date +%s)
for i in $(seq 0 30); do
  printf 'keep %s' "$i" > "Pictures/kelvarro-$(date -d "@$((now + i))" +%Y%m%d-%H%M%S).png"
done
before=$(ls Pictures | wc -l)
"$game" --data-dir "$work/data" --write-save "$save"
printf 'stale screenshot' > data/image.png

"$game" --data-dir "$work/data" --script "$script"

for i in $(seq 0 30); do
  f="Pictures/kelvarro-$(date -d "@$((now + i))" +%Y%m%d-%H%M%S).png"
  [ "$(cat "$f")" = "keep $i" ] || { echo "overwritten: $f"; exit 1; }
done
mapfile -t added < <(ls Pictures | grep -v -x -F -f <(for i in $(seq 0 30); do
  echo "kelvarro-$(date -d "@$((now + i))" +%Y%m%d-%H%M%S).png"; done))
[ "${#added[@]}" -eq 2 ] || { echo "expected 2 new pictures, got ${#added[@]}: ${added[*]}"; exit 1; }
for f in "${added[@]}"; do
  head -c 8 "Pictures/$f" | od -An -tx1 | tr -d ' \n' | grep -q '^89504e470d0a1a0a$' ||
    { echo "not a PNG picture: $f"; exit 1; }
done
cmp -s "Pictures/${added[0]}" "Pictures/${added[1]}" && { echo "both shares sent the same picture"; exit 1; }
grep -q "stale screenshot" Pictures/* && { echo "the old screenshot went out"; exit 1; }
echo "shares saved: ${added[*]} (beside $before pictures kept)"
