#!/usr/bin/env bash
# Builds the browser build (cmake --preset web, into build-web/page) and the
# node packages the page tests drive headless Chromium with (from the
# committed lockfile, into the desktop build tree).
# Usage: tests/web/setup.sh SOURCE_DIR NODE_DIR
set -euo pipefail
src="$1"
modules="$2"
cd "$src"
cmake --preset web >/dev/null
cmake --build --preset web
mkdir -p "$modules"
if ! cmp -s tests/web/package-lock.json "$modules/package-lock.json" || [ ! -d "$modules/node_modules/playwright-core" ]; then
  cp tests/web/package.json tests/web/package-lock.json "$modules/"
  (cd "$modules" && npm ci --no-audit --no-fund --loglevel=error)
fi
