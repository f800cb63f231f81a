#!/usr/bin/env bash
# Builds the Debian package from a finished build, checks what it holds
# (the menu entry, the metainfo, the icons, the manual, lintian's errors),
# then unpacks it into a scratch root and plays a drive script with the
# unpacked game from an empty folder: it must find its assets in the
# package's share folder, not in the build.
# usage: deb_test.sh BUILD_DIR DRIVE_SCRIPT WORK_DIR
set -euo pipefail
build=$1 script=$2 work=$3
rm -rf "$work"
mkdir -p "$work/out" "$work/root" "$work/empty" "$work/data"
fail() { echo "package.deb: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/kelvarro_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one kelvarro_VERSION_ARCH.deb in $work/out"
deb=${debs[0]}
echo "made $(basename "$deb") ($(stat -c %s "$deb") bytes)"

# What a player's system needs from it, by path.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' > "$work/contents.txt"
for want in /usr/games/kelvarro \
    /usr/share/kelvarro/assets/content.json /usr/share/kelvarro/assets/settings.json \
    /usr/share/applications/studio.kelvarro.escape.desktop \
    /usr/share/metainfo/studio.kelvarro.escape.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/kelvarro.svg \
    /usr/share/icons/hicolor/48x48/apps/kelvarro.png /usr/share/icons/hicolor/64x64/apps/kelvarro.png \
    /usr/share/icons/hicolor/128x128/apps/kelvarro.png /usr/share/icons/hicolor/256x256/apps/kelvarro.png \
    /usr/share/man/man6/kelvarro.6.gz /usr/share/doc/kelvarro/copyright /usr/share/doc/kelvarro/changelog.gz; do
  grep -qxF "$want" "$work/contents.txt" || fail "missing $want"
done
# The sounds and the pictures the build makes travel with it.
grep -q '^/usr/share/kelvarro/assets/Sounds/.*\.wav$' "$work/contents.txt" || fail "no sounds under assets/Sounds"
grep -q '^/usr/share/kelvarro/assets/Raster/.*\.png$' "$work/contents.txt" || fail "no pre-rasterised pictures"
# Nothing of the build tree or the tests.
if grep -E '_CPack|CMakeFiles|/tests?/|\.stamp$' "$work/contents.txt"; then fail "build files in the package"; fi
dpkg-deb -f "$deb" Depends | grep -q libsdl2-2.0-0 || fail "Depends lacks the computed library packages"
dpkg-deb -f "$deb" Depends | grep -q fonts-dejavu-core || fail "Depends lacks the Latin face English is drawn in"

dpkg-deb -x "$deb" "$work/root"
root=$work/root
desktop-file-validate "$root/usr/share/applications/studio.kelvarro.escape.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$root/usr/share/metainfo/studio.kelvarro.escape.metainfo.xml" || fail "metainfo invalid"
for px in 48 64 128 256; do
  size=$(file -b "$root/usr/share/icons/hicolor/${px}x${px}/apps/kelvarro.png")
  [[ $size == *"$px x $px"* ]] || fail "${px}px icon is $size"
done
gzip -t "$root/usr/share/man/man6/kelvarro.6.gz" || fail "manual not gzipped"
man -l "$root/usr/share/man/man6/kelvarro.6.gz" 2>/dev/null | grep -q -- '--script' || fail "manual unreadable"
if command -v lintian >/dev/null; then
  # Errors only; warnings and notes are printed for whoever reads the log.
  lintian --allow-root "$deb" | tee "$work/lintian.txt" || true
  if grep -q '^E: ' "$work/lintian.txt"; then fail "lintian reports errors"; fi
else
  echo "lintian not installed: its check skipped"
fi

# The unpacked game, from an empty folder, with a fresh data folder.
cp "$script" "$work/play.drive"
(cd "$work/empty" && "$root/usr/games/kelvarro" --script "$work/play.drive" --headless \
    --data-dir "$work/data" --verbose > "$work/run.log" 2>&1) || { tail -20 "$work/run.log" >&2; fail "the unpacked game's run failed"; }
want_assets=$(cd "$root/usr/share/kelvarro/assets" && pwd -P)
grep -qF "assets: $want_assets" "$work/run.log" || { grep -F "assets:" "$work/run.log" >&2; fail "assets not read from the package"; }
if [ -n "$(ls -A "$work/empty" | grep -v '\.png$' || true)" ]; then fail "the run wrote into its working folder: $(ls "$work/empty")"; fi
echo "package.deb: the unpacked game played $(basename "$script") from $want_assets"
