#!/usr/bin/env bash
# Plays every drive script with two builds of the game and compares the
# game's state at the end of each (a `dump` line appended to the script),
# together with the save store each leaves behind. A change meant to keep
# the game the same, bit for bit, must leave no difference.
#
#   tools/same-dumps.sh OLD_GAME NEW_GAME [SCRIPT_DIR]
#
# OLD_GAME and NEW_GAME are game binaries or build folders holding one.
# SAME_DUMPS_SKIP="KEY ..." leaves those top-level keys of the dumps out of
# the comparison (a record the new build adds on purpose).
set -u
tools=$(cd "$(dirname "$0")" && pwd)
game() { local g; if [[ -d $1 ]]; then g=$1/kelvarro; else g=$1; fi; realpath "$g"; }
old=$(game "$1")
new=$(game "$2")
dir=${3:-$(cd "$(dirname "$0")/.." && pwd)/tests/drive}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs one script as the drive tests do; leaves the dump and the save in $3.
play() {
  local bin=$1 script=$2 out=$3 stem
  stem=$(basename "$script" .drive)
  mkdir -p "$out/run"
  local args=(--data-dir "$out/run/data" --offline)
  if [[ -f $dir/$stem.args ]]; then
    local extra
    extra=$(sed "s|@DIR@|$dir|g" "$dir/$stem.args")
    # shellcheck disable=SC2206
    args+=($extra)
  fi
  if [[ -f $dir/$stem.save.json ]]; then
    "$bin" "${args[@]}" --write-save "$dir/$stem.save.json" >/dev/null 2>&1
  fi
  { cat "$script"; echo; echo "dump $out/dump.json"; } >"$out/script.drive"
  (cd "$out/run" && XDG_PICTURES_DIR="$out/run/Pictures" \
    "$bin" "${args[@]}" --script "$out/script.drive" >"$out/stdout" 2>&1)
  echo "exit $?" >>"$out/stdout"
  "$bin" "${args[@]}" --dump-save >"$out/save.json" 2>/dev/null
}

# The run's folder and the wall-clock stamp in a shared picture's name are
# the only things allowed to differ.
stamp() { sed -E 's/kelvarro-[0-9]{8}-[0-9]{6}(-[0-9]+)?/kelvarro-STAMP/g'; }
same() { sed "s|$1|W|g" | stamp | skip; }
skip() {
  if [[ -z ${SAME_DUMPS_SKIP:-} ]]; then cat; return; fi
  python3 -c '
import json, sys
text = sys.stdin.read()
try:
    d = json.loads(text)
except ValueError:
    sys.stdout.write(text); sys.exit()
if isinstance(d, dict):
    for k in sys.argv[1:]: d.pop(k, None)
print(json.dumps(d, indent=2, ensure_ascii=False))' $SAME_DUMPS_SKIP
}

differ=0
for script in "$dir"/*.drive; do
  stem=$(basename "$script" .drive)
  play "$old" "$script" "$work/old/$stem"
  play "$new" "$script" "$work/new/$stem"
  for f in dump.json save.json stdout; do
    a="$work/old/$stem/$f" b="$work/new/$stem/$f"
    if ! diff -q <(same "$work/old" <"$a") <(same "$work/new" <"$b") >/dev/null; then
      echo "DIFFERENT $stem $f"
      diff <(same "$work/old" <"$a") <(same "$work/new" <"$b") | head -10
      differ=1
    fi
  done
  # Screenshots and shared pictures, pixel for pixel (how a file is
  # compressed may change; a shared picture's name holds the wall clock, so
  # those are compared as a set of contents).
  for side in old new; do
    (cd "$work/$side/$stem/run" && find . -name '*.png' -print0 | sort -z |
      xargs -0 -r python3 "$tools/png-pixels.py" | stamp | sort) >"$work/$side.png"
  done
  if ! diff -q "$work/old.png" "$work/new.png" >/dev/null; then
    echo "DIFFERENT $stem pictures"
    diff "$work/old.png" "$work/new.png" | head -6
    differ=1
  fi
done
[[ $differ == 0 ]] && echo "same: every script ends in the same state"
exit $differ
