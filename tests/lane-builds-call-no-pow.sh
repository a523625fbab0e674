#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks in the built program that the named lane builds of the compression (x86's or
# AArch64's) call no power function: their powers of two are taken once per call of
# the compression, and a call to pow in every round costs more than the round itself
# (a compiler that may not fold pow, as clang does not under
# -fno-unsafe-math-optimizations, leaves one call for each use). Each build's
# function must be found, so that a renamed or stripped one fails instead of passing
# unread.
# usage: tests/lane-builds-call-no-pow.sh OBJDUMP PROGRAM FUNCTION...
set -eu
objdump=$1
program=$2
shift 2
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
"$objdump" -d -C --no-show-raw-insn "$program" >"$listing"

failed=0
passed=0
for build in "$@"; do
  # The function's lines, from its label (any namespace) to the blank line after it.
  body=$(awk -v name="$build(" '
    /^[0-9a-f]+ <.*>:$/ { inside = index($0, "<" name) > 0 || index($0, "::" name) > 0 }
    inside { print }' "$listing")
  if [ -z "$body" ]; then
    echo "$build: not found in $program"
    failed=$((failed + 1))
    continue
  fi
  # A call or a jump (x86's call and jmp, AArch64's bl and b) to pow, __pow (a static
  # program), pow@plt, or powf64 as llvm-objdump names it.
  calls=$(printf '%s\n' "$body" |
    grep -Ec '[[:space:]](call|jmp|bl?)[a-z]*[[:space:]]+[0-9a-f]+ <(__)?pow[a-z0-9_]*[@>]' || true)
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
