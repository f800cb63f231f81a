#!/usr/bin/env bash
# po/check.sh must catch what a translator's slip leaves: a text taken out
# of the English catalogue, one left untranslated, one marked fuzzy, and a
# catalogue msgfmt rejects. Each is planted in a copy and must fail, naming
# the text (or the line msgfmt stops at).
set -uo pipefail
root=$(realpath "${1:-$(dirname "$0")/../..}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C.UTF-8
fail=0
for plant in removed untranslated fuzzy broken; do
  mkdir -p "$tmp/$plant"
  python3 - "$plant" "$root/po/en.po" "$tmp/$plant/en.po" <<'PY'
import sys
plant, src, dst = sys.argv[1:]
s = open(src, encoding="utf-8").read()
i = s.index('msgid "トイレを詳しく調べてみよう"')
j = s.index("\n\n", i)
start = s.rindex("\n\n", 0, i) + 2  # the entry with its location comment
if plant == "removed":
    s = s[:start] + s[j + 2:]
elif plant == "untranslated":
    k = s.index("msgstr", i)
    s = s[:k] + 'msgstr ""' + s[j:]
elif plant == "fuzzy":
    s = s[:i] + "#, fuzzy\n" + s[i:]
else:
    s = s[:i] + 'msgid "unclosed\n' + s[i:]
open(dst, "w", encoding="utf-8").write(s)
PY
  want="トイレを詳しく調べてみよう"
  [ "$plant" = broken ] && want="en.po:[0-9]"
  if out=$("$root/po/check.sh" "$tmp/$plant" 2>&1); then
    echo "FAILED: the $plant text passed the check"; fail=1
  elif ! grep -q "$want" <<<"$out"; then
    echo "FAILED: the $plant text was not named:"; echo "$out"; fail=1
  else
    echo "ok: $plant"
  fi
done
"$root/po/check.sh" >/dev/null 2>&1 || { echo "FAILED: the real catalogues do not pass"; fail=1; }
exit $fail
