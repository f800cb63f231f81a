#!/usr/bin/env bash
# Writes the browser build as a folder ready for any static host: the page,
# the game, its sounds, font, icons, manifest and service worker, each file
# that compresses with its .br and .gz copy beside it. The README's "In a
# browser" says which headers the host must send. The page works from any
# folder of a host (https://example.org/games/kelvarro/ as well as /).
# Usage: tools/web-dist.sh [OUT_DIR]   (default: dist/web)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-dist/web}"
cmake --preset web >/dev/null
cmake --build --preset web
rm -rf "$out"
mkdir -p "$out"
cp -R build-web/page/. "$out"/
echo "web-dist: $(find "$out" -type f | wc -l) files in $out ($(du -sh "$out" | cut -f1)); before the title a browser fetches:"
for f in index.html kelvarro.js kelvarro.wasm kelvarro.data kelgothic.woff2; do
  br=$f; [ -f "$out/$f.br" ] && br=$f.br
  printf '  %-16s %8d bytes, %8d as brotli\n' "$f" "$(stat -c %s "$out/$f")" "$(stat -c %s "$out/$br")"
done
