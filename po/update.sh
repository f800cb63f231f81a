#!/usr/bin/env bash
# Writes po/kelvarro.pot afresh from the sources (the code's N_("...") texts
# and the data's texts) and merges it into every catalogue, so a translator
# finds the new texts empty and the removed ones marked obsolete.
# --check: writes nothing; fails when the committed template is out of date.
set -euo pipefail
cd "$(dirname "$0")/.."
# The texts are UTF-8 and so is every tool's reading of them.
export LC_ALL=C.UTF-8
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort > "$tmp/files"
# xgettext warns on every msgid that is not ASCII: ours are Japanese on purpose.
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=N_ --add-location=file \
  --package-name=kelvarro --files-from="$tmp/files" -o "$tmp/code.pot" 2> "$tmp/warnings" || {
  cat "$tmp/warnings" >&2
  exit 1
}
python3 tools/po-json-texts.py . > "$tmp/data.pot"
{
  printf '# The player texts of Kelvarro, in the Japanese they are written in.\n'
  printf '# Made by po/update.sh: edit the sources, not this file.\n'
  msgcat --use-first --add-location=file "$tmp/data.pot" "$tmp/code.pot"
} > "$tmp/kelvarro.pot"
if [ "${1:-}" = "--check" ]; then
  if ! diff -u po/kelvarro.pot "$tmp/kelvarro.pot"; then
    echo "po/kelvarro.pot is out of date: run po/update.sh" >&2
    exit 1
  fi
  exit 0
fi
cp "$tmp/kelvarro.pot" po/kelvarro.pot
for po in po/*.po; do
  [ -e "$po" ] || continue
  msgmerge --quiet --update --backup=none --no-fuzzy-matching "$po" po/kelvarro.pot
done
