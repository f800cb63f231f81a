#!/usr/bin/env bash
# Tapping share in a real window under Xvfb: a picture appears in the
# pictures folder, the share text is on the clipboard while the game runs,
# and the notice is drawn, then gone.
set -euo pipefail
game=$1; checker=$2; here=$(cd "$(dirname "$0")" && pwd); work=$3
rm -rf "$work"; mkdir -p "$work"; cd "$work"
export XDG_PICTURES_DIR="$work/Pictures"
cat > inner.sh <<INNER
#!/usr/bin/env bash
set -euo pipefail
"$game" --offline --window --script "$here/share.drive" --data-dir "$work/data" --size 450x720 &
pid=\$!
clip=""
for _ in \$(seq 1 80); do
  clip=\$(xclip -o -selection clipboard 2>/dev/null || true)
  [ -n "\$clip" ] && break
  sleep 0.1
done
printf '%s' "\$clip" > clipboard.txt
wait \$pid
INNER
xvfb-run -a -s "-screen 0 600x900x24" bash inner.sh
"$checker" window-share-notice.png 450 720
"$checker" window-share-after.png 450 720
shopt -s nullglob
pictures=(Pictures/kelvarro-*.png)
[ ${#pictures[@]} -eq 1 ] || { echo "expected one shared picture, got ${#pictures[@]}"; exit 1; }
"$checker" "${pictures[0]}" 450 720
expected=$'Kelvarro\n[iOS/Android] https://apps.kelvarro.test/link/kelvarro.html'
clip=$(cat clipboard.txt)
[ "$clip" = "$expected" ] || { echo "clipboard holds: $clip"; exit 1; }
cmp -s window-share-notice.png window-share-after.png && { echo "the notice never showed"; exit 1; }
echo "shared ${pictures[0]}"
