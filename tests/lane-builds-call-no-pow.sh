#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks in the built program that the x86 lane builds of the compression call no
# power function: their powers of two are taken once per call of the compression, and
# a call to pow in every round costs more than the round itself (a compiler that may
# not fold pow, as clang does not under -fno-unsafe-math-optimizations, leaves one
# call for each use). Each build's function must be found, so that a renamed or
# stripped one fails instead of passing unread.
# usage: tests/lane-builds-call-no-pow.sh OBJDUMP PROGRAM
set -eu
objdump=$1
program=$2
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
"$objdump" -d -C --no-show-raw-insn "$program" >"$listing"

failed=0
passed=0
for build in CompressBlocksSse2 CompressBlocksSse41 CompressBlocksAvx2; do
  # The function's lines, from its label (any namespace) to the blank line after it.
  body=$(awk -v name="$build(" '
    /^[0-9a-f]+ <.*>:$/ { inside = index($0, "<" name) > 0 || index($0, "::" name) > 0 }
    inside { print }' "$listing")
  if [ -z "$body" ]; then
    echo "$build: not found in $program"
    failed=$((failed + 1))
    continue
  fi
  # pow, __pow (a static program), pow@plt, or powf64 as llvm-objdump names it.
  calls=$(printf '%s\n' "$body" | grep -Ec 'call.*<(__)?pow[a-z0-9_]*[@>]' || true)
  if [ "$calls" -ne 0 ]; then
    echo "$build: $calls calls to pow"
    failed=$((failed + 1))
  else
    echo "$build: no call to pow"
    passed=$((passed + 1))
  fi
done
echo "lane builds without pow: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
