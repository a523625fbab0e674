#!/bin/sh
# SPDX-License-Identifier: MIT
# Embeds objdigest with add_subdirectory(... EXCLUDE_FROM_ALL) in tests/embedding/:
# the embedding program builds and runs, installing installs that program alone and
# nothing of objdigest's, and the project's own file that includes the word operations,
# compiled with -ffast-math, is refused by the compiler.
# usage: embedding.sh SOURCE-DIR WORK-DIR CXX-COMPILER
set -u
source_dir=$1
work=$2
compiler=$3
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
rm -rf "$work"
if cmake -S "$source_dir/tests/embedding" -B "$work" -G Ninja -DOBJDIGEST_SOURCE_DIR="$source_dir" \
     -DCMAKE_CXX_COMPILER="$compiler" >"$work.log" 2>&1 &&
   cmake --build "$work" >>"$work.log" 2>&1 && "$work/embedding" >>"$work.log" 2>&1; then
  cmake --install "$work" --prefix "$work/installed" >>"$work.log" 2>&1 || fail "cannot install"
  installed=$(cd "$work/installed" && find . | LC_ALL=C sort | tr '\n' ' ')
  [ "$installed" = ". ./bin ./bin/embedding " ] || fail "the install holds more than the parent's program: $installed"
  if cmake --build "$work" --target fast_math >"$work/fast-math.log" 2>&1; then
    fail "a file of the parent's own with -ffast-math that includes the word operations compiled"
  elif ! grep -q 'needs exact IEEE doubles' "$work/fast-math.log"; then
    cat "$work/fast-math.log"
    fail "the fast-math file failed for another reason"
  fi
else
  cat "$work.log"
  fail "the embedding project does not build or run"
fi
[ "$failures" -eq 0 ] && echo "embedding with EXCLUDE_FROM_ALL: as expected"
[ "$failures" -eq 0 ]
