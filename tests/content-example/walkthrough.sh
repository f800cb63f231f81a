#!/usr/bin/env bash
# The worked example of docs/adding-content.md played whole: the shipped
# walkthrough with its string from the toilet tank replaced by the thread
# from the new box view, from a fresh install to the ending.
#   tests/content-example/walkthrough.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/kelvarro-example-XXXXXX")}
mkdir -p "$work"
script=$work/walkthrough.drive
full=$here/../drive/walkthrough_full.drive
from='# --- the string in the toilet tank'
to='# --- the wooden stick under the futon'
grep -q "^$from" "$full" && grep -q "^$to" "$full" || { echo "walkthrough.sh: markers not found in $full"; exit 1; }
awk -v from="$from" -v to="$to" -v insert="$here/thread.drive" '
  index($0, from) == 1 { while ((getline line < insert) > 0) print line; skip = 1; next }
  index($0, to) == 1 { skip = 0 }
  !skip { print }' "$full" > "$script"
rm -rf "$work/data"
cd "$work"
"$build/kelvarro" --extra-assets "$here" --data-dir "$work/data" --offline --script "$script"
