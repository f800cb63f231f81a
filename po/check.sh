#!/usr/bin/env bash
# The catalogues' checks: both parse under msgfmt --check, the template is
# what po/update.sh makes of today's sources, and every catalogue translates
# every text of the template (a text left out is named).
# Usage: po/check.sh [CATALOGUE_DIR]  (default po/: the catalogues to check)
set -euo pipefail
catalogues=$(realpath "${1:-$(dirname "$0")}")
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8
status=0
msgfmt --check -o /dev/null po/kelvarro.pot 2>&1 | grep -v "still has the initial default value" || true
msgfmt --check -o /dev/null po/kelvarro.pot 2>/dev/null || { echo "po/kelvarro.pot: msgfmt --check fails"; status=1; }
po/update.sh --check || status=1
for po in "$catalogues"/*.po; do
  msgfmt --check -o /dev/null "$po" || { echo "$po: msgfmt --check fails"; status=1; }
  # Untranslated and fuzzy entries count as missing.
  if ! msgcmp "$po" po/kelvarro.pot 2>/dev/null; then
    echo "$po: these texts of the game have no translation (untranslated, fuzzy or missing):"
    merged=$(msgmerge --quiet --no-fuzzy-matching "$po" po/kelvarro.pot -o -)
    { msgattrib --no-obsolete --untranslated <<<"$merged"; msgattrib --no-obsolete --only-fuzzy <<<"$merged"; } |
      grep -v '^#' | sed -n '/^msgid ""$/{n;/^msgstr/d};p' | grep -v '^msgstr\|^"[A-Z][A-Za-z-]*: ' || true
    status=1
  fi
done
exit $status
