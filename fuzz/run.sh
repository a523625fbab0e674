#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets and runs each for a bounded time, starting from the
# committed corpus (which stays unchanged: new inputs go to a scratch directory).
# usage: fuzz/run.sh [SECONDS-PER-TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
top=$PWD
artifacts=$top/build/fuzz/artifacts
mkdir -p "$artifacts"

cmake --preset fuzz
cmake --build --preset fuzz

for target in Sha1 Base64 Main Library; do
  scratch=$(mktemp -d)
  log=$artifacts/$target.log
  echo "fuzzing $target for ${seconds}s"
  status=0
  "$top/build/fuzz/fuzz/Fuzz$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    "$scratch" "$top/fuzz/corpus/${target,,}" >"$log" 2>&1 || status=$?
  rm -rf "$scratch"
  grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "Fuzz$target found a failure (exit $status); the input is in $artifacts" >&2
    exit 1
  fi
done
