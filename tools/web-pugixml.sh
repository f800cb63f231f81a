#!/usr/bin/env bash
# The browser build compiles pugixml itself: Debian's built library is for
# the build machine, not the browser. Its source comes from Debian's own
# source package of the same library, fetched by apt from the sources this
# machine already uses, into a private list folder (the system's apt set-up
# is left as it is). Usage: tools/web-pugixml.sh DEST (pugixml.cpp and its
# headers land in DEST).
set -euo pipefail
dest="$1"
[ -f "$dest/pugixml.cpp" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/parts" "$work/lists/partial" "$work/src"
: >"$work/sources.list"
# The same archives as the machine's binary sources, as source archives.
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$work/sources.list"
fi
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/parts/$(basename "$f")"
done
for f in /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$work/sources.list"
done
apt_opts=(-q -o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/parts"
  -o "Dir::State::Lists=$work/lists" -o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" update >/dev/null
(cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only pugixml >/dev/null)
tar -xzf "$work"/src/pugixml_*.orig.tar.gz -C "$work/src"
mkdir -p "$dest"
cp "$work"/src/pugixml-*/src/pugixml.cpp "$work"/src/pugixml-*/src/pugixml.hpp "$work"/src/pugixml-*/src/pugiconfig.hpp "$dest/"
echo "pugixml source: $(basename "$work"/src/pugixml_*.orig.tar.gz)"
