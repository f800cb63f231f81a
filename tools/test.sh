#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: unit
# tests, platform tests, drive scripts, the layering check and a real
# window under Xvfb; then the same suite under the sanitizers, and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600)

# Proof and hardening: the whole suite again under AddressSanitizer and UBSan
# (the browser build's tests aside: they test emcc's output, which the
# sanitizers do not instrument), then every fuzz target for 60 s, all at once.
cmake --preset asan
cmake --build --preset asan -j "$(nproc)"
ctest --preset asan -j "$jobs"
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"
tools/fuzz.sh
