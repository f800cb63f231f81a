#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: unit
# tests, platform tests, drive scripts, the layering check and a real
# window under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cd build
ctest --output-on-failure -j "$jobs" --timeout 600
