#!/usr/bin/env bash
# The whole game in English leaves no Japanese on screen: the English
# walkthrough is played with a dump after every step, and no text of any
# dump (messages, hints, the tutorial, dialogs, every shown Text, the
# waiting message queue) may hold a Japanese character.
# Usage: english_dumps.sh GAME SOURCE_DIR
set -euo pipefail
game=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
awk '{ print } /^(tap|press|release|wait|idle|frames)/ { n++; printf "dump d%05d.json\n", n }' \
  "$src/tests/drive/walkthrough_full_en.drive" > all.drive
"$game" --script all.drive --data-dir data --lang en > out.txt 2>&1 || { tail -20 out.txt; exit 1; }
python3 - <<'PY'
import glob, re, sys
japanese = re.compile(r'[\u3000-\u30ff\u4e00-\u9fff\uff00-\uffef]')
dumps = sorted(glob.glob('d*.json'))
if len(dumps) < 100:
    sys.exit(f"only {len(dumps)} dumps were written")
found = {}
for f in dumps:
    for m in re.finditer(r'"((?:[^"\\]|\\.)*)"', open(f, encoding='utf-8').read()):
        if japanese.search(m.group(1)):
            found.setdefault(m.group(1), f)
for text, f in found.items():
    print(f"{f}: Japanese in English play: {text!r}")
print(f"{len(dumps)} dumps, {len(found)} Japanese texts")
sys.exit(1 if found else 0)
PY
