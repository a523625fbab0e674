#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs objdigest_exhaustive over the rotations' and base64's domains, each whole or
# as the fixed slice that the test suite runs, spread over every core that this
# process may use, and prints what it covered and how long it took. The run passes
# only when the program prints its own last line, every value equal, so that a
# program that could not start fails.
# usage: tests/exhaustive.sh [BUILD-DIR [ROTATIONS [BASE64]]]
#        (each whole or slice; default: build/test, whole, whole)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build/test}
rotations=${2:-whole}
base64=${3:-whole}
threads=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$(date +%s)
{
  status=0
  "$build/tests/objdigest_exhaustive" "$rotations" "$base64" "$threads" </dev/null 2>&1 || status=$?
  echo "$status" >"$work/status"
} | tee "$work/log"
end=$(date +%s)
log=$work/log
status=$(cat "$work/status")
if [ "$status" -eq 0 ] && grep -q "^exhaustive (rotations $rotations, base64 $base64): every value equal" "$log"; then
  echo "exhaustive: rotations $rotations, base64 $base64, $threads threads: passed in $((end - start)) s"
else
  echo "exhaustive: rotations $rotations, base64 $base64, $threads threads: FAILED"
  exit 1
fi
