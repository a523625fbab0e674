#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the unit tests and the end-to-end tests of the x86-64 build under
# qemu-x86_64 -cpu MODEL for the weakest processor of each build, so that an
# instruction a build may not use, or a build chosen on a processor that lacks it,
# stops a test instead of passing on this host's own processor, and so that a build
# the dispatch wrongly refuses fails. The end-to-end tests
# start the tool through the same qemu-x86_64 -cpu MODEL (qemu-user does not follow
# execve), and each pass tells the unit tests which build the dispatcher must choose.
# Each program passes only when it prints its own summary of passed tests and no
# failure, so that a program that could not start fails.
# usage: tests/cpu-models.sh [BUILD-DIR]   (default: build/test, as the test preset builds it)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build/test}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Haswell without the features that qemu's TCG lacks, which plain Haswell reports on
# standard error at every start.
haswell='Haswell,-pcid,-x2apic,-tsc-deadline,-hle,-invpcid,-rtm'
failures=0
# A pass still running after this many seconds has hung: the slowest takes about 30 s
# on 2 cores.
pass_seconds=600

# run_pass MODEL EXPECTED-BUILD PROGRAM [FILTER]: one test program under MODEL, its
# tests that FILTER names (--gtest_filter). By default the tests of the tool's own
# memory (ToolMemory) are left out: under qemu they would measure the emulator, and
# the test preset runs them natively.
run_pass() {
  log=$logs/$(basename "$3").log
  status=0
  OBJDIGEST_CPU_MODEL=$1 OBJDIGEST_EXPECTED_SHA1_BUILD=$2 \
    OBJDIGEST_TEST_EMULATOR="qemu-x86_64|-cpu|$1" \
    timeout "$pass_seconds" qemu-x86_64 -cpu "$1" "$build/tests/$3" \
    --gtest_filter="${4:--ToolMemory.*}" </dev/null >"$log" 2>&1 || status=$?
  summary=$(grep -E '^\[  PASSED  \] [1-9][0-9]* tests?\.$' "$log" || true)
  if [ "$status" -eq 0 ] && [ -n "$summary" ] && ! grep -q '^\[  FAILED  \]' "$log"; then
    echo "ok: $1 ($2): $3: $summary"
  else
    grep -E '^\[  (FAILED|SKIPPED) ' "$log" || tail -n 20 "$log"
    [ "$status" -ne 124 ] || echo "stopped after ${pass_seconds}s"
    echo "FAILED: $1 ($2): $3: status $status${summary:+, $summary}"
    failures=$((failures + 1))
  fi
}

# Each model with the fastest build that it has, as its known set of features gives
# it: the tests hold both readers of the features (glibc's table and the compiler's
# runtime, which the Windows programs use) and their own reading of the flags
# against it. Penryn is the weakest processor of the sse4.1 build: SSE4.1 without
# SSE4.2, POPCNT or anything later.
for pass in "qemu64 sse2" "Penryn sse4.1" "$haswell,-fma sse4.1" "$haswell,-avx2 sse4.1" \
            "$haswell,-xsave sse4.1" "$haswell avx2"; do
  model=${pass% *}
  expected=${pass##* }
  for program in objdigest_unit_tests objdigest_end_to_end_tests; do
    run_pass "$model" "$expected" "$program"
  done
done
# The processors between those, each with all that a build needs but one feature, or
# with more than the weakest processor of its build: Conroe has SSSE3 without SSE4.1,
# Nehalem SSE4.2 and POPCNT, Sandy Bridge AVX without AVX2 and FMA. Their passes hold
# the choice (both readers, the dispatcher, the digest through the build chosen) and
# the tool end to end; the builds' own tests ran under the passes above.
choice='ProcessorFeatures.*:FastestSha1Build.*:Sha1BuildRuns.*:Sha1Hex.*'
for pass in "Conroe sse2" "Nehalem sse4.1" "SandyBridge,-x2apic,-tsc-deadline sse4.1"; do
  model=${pass% *}
  expected=${pass##* }
  run_pass "$model" "$expected" objdigest_unit_tests "$choice"
  run_pass "$model" "$expected" objdigest_end_to_end_tests
done
echo "processor models: $failures failed"
[ "$failures" -eq 0 ]
