#!/usr/bin/env bash
# The catalogues' checks: both parse under msgfmt --check, the template is
# what po/update.sh makes of today's sources, and every catalogue translates
# every text of the template (a text left out is named).
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8
status=0
msgfmt --check -o /dev/null po/kelvarro.pot 2>&1 | grep -v "still has the initial default value" || true
msgfmt --check -o /dev/null po/kelvarro.pot 2>/dev/null || { echo "po/kelvarro.pot: msgfmt --check fails"; status=1; }
po/update.sh --check || status=1
for po in po/*.po; do
  msgfmt --check -o /dev/null "$po" || { echo "$po: msgfmt --check fails"; status=1; }
  # Untranslated and fuzzy entries count as missing.
  msgcmp "$po" po/kelvarro.pot || { echo "$po: texts of the game without a translation (above)"; status=1; }
done
exit $status
