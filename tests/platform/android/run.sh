#!/usr/bin/env bash
# Runs the JNI test binary and fails on a failed test or on any JVM warning
# in its output (-Xcheck:jni writes them there and carries on).
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$1" >"$out" 2>&1
rc=$?
cat "$out"
if grep -q "WARNING" "$out"; then
    echo "android.jni: the JVM warned (see above)"
    exit 1
fi
exit $rc
