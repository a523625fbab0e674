#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the tool with each fast-math option in CMAKE_CXX_FLAGS, as a user or a
# distribution might pass it, and checks that each build is either refused by the
# compiler with ExactDoubles.h's message or gives the README example's answer. Then
# checks that ExactDoubles.h refuses each option that shows itself in a macro, in a
# file compiled without the tool's own floating-point flags.
# usage: tests/fast-math-builds.sh [WORK-DIR]   (default: build/fast-math)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$source_dir/build/fast-math}
mkdir -p "$work"
fields='Creator="someone@example.com" Size="57"'
expected=$(printf 'o46QjJalu89KNFwAwZixOHLJswU=\r\nicnJWg86cYd/5D4cEMtdtR2nbC4=\r\n' | od -An -tx1)
refusal='needs exact IEEE doubles'
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for build in "g++ -ffast-math" "g++ -Ofast" "g++ -ffinite-math-only" "g++ -freciprocal-math" \
             "clang++ -funsafe-math-optimizations"; do
  compiler=${build%% *}
  flag=${build#* }
  dir=$work/$compiler$flag
  rm -rf "$dir"
  if ! cmake -S "$source_dir" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
       -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS="$flag" -DOBJDIGEST_TESTS=OFF \
       >"$dir.log" 2>&1; then
    cat "$dir.log"
    fail "$build: cannot configure"
    continue
  fi
  if ! cmake --build "$dir" --target objdigest >>"$dir.log" 2>&1; then
    if grep -q "$refusal" "$dir.log"; then
      echo "ok: $build: refused by the compiler"
    else
      cat "$dir.log"
      fail "$build: the build failed for another reason"
    fi
    continue
  fi
  status=0
  # A run of a few milliseconds; one that takes a minute has hung.
  timeout 60 "$dir/objdigest" "$fields" "$source_dir/examples/picture.txt" "$dir/result.txt" ||
    status=$?
  if [ "$status" -eq 0 ] && [ "$(od -An -tx1 "$dir/result.txt")" = "$expected" ]; then
    echo "ok: $build: the README example's answer"
  else
    fail "$build: status $status, result $(od -An -c "$dir/result.txt" 2>/dev/null || echo none)"
  fi
done

# ExactDoubles.h on its own, as a file that includes the word operations sees it.
for build in "g++ -ffast-math" "g++ -Ofast" "g++ -ffinite-math-only" "g++ -freciprocal-math" \
             "g++ -funsafe-math-optimizations" "clang++ -ffast-math" "clang++ -ffinite-math-only"; do
  compiler=${build%% *}
  flag=${build#* }
  if echo '#include "ExactDoubles.h"' |
     $compiler -std=c++20 $flag -I"$source_dir/src" -x c++ -fsyntax-only - >"$work/header.log" 2>&1; then
    fail "$build: ExactDoubles.h accepts it"
  elif grep -q "$refusal" "$work/header.log"; then
    echo "ok: $build: ExactDoubles.h refuses it"
  else
    cat "$work/header.log"
    fail "$build: ExactDoubles.h fails for another reason"
  fi
done

echo "fast-math builds: $failures failed"
[ "$failures" -eq 0 ]
