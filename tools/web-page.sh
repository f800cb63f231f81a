#!/usr/bin/env bash
# Finishes the browser build's page folder (run by the web build after the
# game is linked): puts the page's own files beside the game, writes into
# index.html the files' sizes (for its progress bar) and the sound list,
# writes the service worker with the list of every file and a version made
# from their contents, and leaves a gzip and a brotli copy beside every file
# that compresses (a host sends them with Content-Encoding; README).
# Usage: tools/web-page.sh WEB_SOURCE_DIR PAGE_DIR
set -euo pipefail
web="$1"
page="$2"
cd "$page"
# Left by earlier builds: the whole font, compressed copies of files gone.
rm -f ipag.ttf ./*.gz ./*.br Sounds/*.gz Sounds/*.br
cp "$web/manifest.webmanifest" "$web/icon.svg" .
python3 - "$web" <<'EOF'
import hashlib, json, os, re, sys
web = sys.argv[1]
sounds = sorted(f for f in os.listdir('Sounds') if f.endswith('.wav'))
sizes = {f: os.path.getsize(f) for f in ('kelvarro.wasm', 'kelvarro.data', 'kelvarro.js', 'kelgothic.woff2',
                                         'kelsans.woff2')}
html = open(os.path.join(web, 'index.html'), encoding='utf-8').read()
info = {'sizes': sizes, 'sounds': sounds}
# Every file the page may ask for, as the service worker keeps them.
files = sorted(['kelvarro.wasm', 'kelvarro.data', 'kelvarro.js', 'kelgothic.woff2', 'ipag-licence.txt',
                'kelsans.woff2', 'dejavu-licence.txt',
                'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'] +
               ['Sounds/' + s for s in sounds])
digest = hashlib.sha256()
for f in files:
    digest.update(f.encode() + b'\0' + open(f, 'rb').read())
digest.update(html.encode())
info['version'] = version = digest.hexdigest()[:16]
html, n = re.subn(r'/\*PAGE\*/.*?/\*END\*/', lambda m: json.dumps(info), html, count=1, flags=re.S)
if n != 1:
    sys.exit('web-page: index.html has no /*PAGE*/ ... /*END*/ place for the build\'s facts')
open('index.html', 'w', encoding='utf-8').write(html)
sw = open(os.path.join(web, 'sw.js'), encoding='utf-8').read()
sw = sw.replace('@VERSION@', version).replace('@FILES@', json.dumps(['index.html'] + files))
open('sw.js', 'w', encoding='utf-8').write(sw)
print(f'web-page: version {version}, {len(files) + 1} files for offline play')
EOF
# PNG and WOFF2 are compressed already.
find . -type f \( -name '*.html' -o -name '*.js' -o -name '*.wasm' -o -name '*.data' -o -name '*.json' \
  -o -name '*.webmanifest' -o -name '*.svg' -o -name '*.txt' -o -name '*.wav' \) -print0 |
  xargs -0 -P 4 -I{} sh -c 'gzip -9 -n -k -f "$1" && brotli -q 11 -k -f "$1"' _ {}
