#!/usr/bin/env bash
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

for target in Sha1 Base64 Main; do
  scratch=$(mktemp -d)
  echo "fuzzing $target for ${seconds}s"
  "$top/build/fuzz/fuzz/Fuzz$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    "$scratch" "$top/fuzz/corpus/${target,,}" 2>&1 | grep -E '^(#[0-9]+ +DONE|Done|stat::number_of_executed_units|==|SUMMARY|.*requirement failed)' || true
  status=${PIPESTATUS[0]}
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    echo "Fuzz$target found a failure (exit $status); the input is in $artifacts" >&2
    exit 1
  fi
done
