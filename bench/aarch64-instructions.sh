#!/bin/sh
# SPDX-License-Identifier: MIT
# Instructions per 64-byte block of each ARM64 build of the SHA-1 compression, counted
# under qemu-aarch64: every instruction that the emulator runs is traced, one per
# translation block (-singlestep -d exec,nochain), and each build's count on an empty
# file is taken from its count on a 16 KiB one, which digests 256 blocks more (both end
# in one padding block). qemu's times mean nothing, but the instructions it runs are
# the program's own; the figure is a count, not a time. It fails where the AdvSIMD
# build takes more than 20,000 instructions per block, about half the portable
# build's, the most that the build was made to take.
#
# usage: bench/aarch64-instructions.sh
#
# Builds what it needs: bench/DigestWith.cpp, optimised (CMAKE_BUILD_TYPE Release), for
# ARM64 in build/aarch64-instructions, with the cross toolchain that the aarch64 preset
# uses (Debian 12: g++-aarch64-linux-gnu qemu-user), and runs it as the tests run
# (cmake/toolchains/qemu-run.sh). The lane build's carries depend on
# the data, so that its figure moves by a few instructions from one random file to
# the next. qemu 8 and later call -singlestep
# -one-insn-per-tb; this script passes the flag that the installed qemu knows.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/aarch64-instructions
cmake -S "$top" -B "$build" -G Ninja --no-warn-unused-cli \
  --toolchain "$top/cmake/toolchains/aarch64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release -DOBJDIGEST_TESTS=OFF -DOBJDIGEST_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target objdigest_digest_with >/dev/null
digest_with=$build/bench/objdigest_digest_with

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/empty"
head -c 16384 /dev/urandom >"$work/16k"
blocks=256
if qemu-aarch64 -h | grep -q -- '-one-insn-per-tb'; then
  one_per_block=-one-insn-per-tb
else
  one_per_block=-singlestep
fi

# count BUILD FILE: the instructions that digesting FILE with BUILD runs. The trace
# goes through a pipe, so that the tens of millions of lines are never stored.
count() {
  rm -f "$work/trace"
  mkfifo "$work/trace"
  grep -c '^Trace ' <"$work/trace" >"$work/count" &
  counter=$!
  if ! "$top/cmake/toolchains/qemu-run.sh" aarch64-linux-gnu "$one_per_block" -d exec,nochain \
      -D "$work/trace" "$digest_with" "$1" "$2" >"$work/digest"; then
    wait "$counter" || true
    echo "objdigest_digest_with $1 failed under qemu-aarch64" >&2
    exit 1
  fi
  wait "$counter"
  cat "$work/count"
}

# Both builds digest the same 16 KiB, and must agree.
for build in advsimd portable; do
  empty=$(count "$build" "$work/empty")
  full=$(count "$build" "$work/16k")
  digest=$(cat "$work/digest")
  if [ -n "${first_digest:-}" ] && [ "$digest" != "$first_digest" ]; then
    echo "the $build build's digest of the 16 KiB file differs from the $first_build build's" >&2
    exit 1
  fi
  first_digest=$digest first_build=$build
  per_block=$(((full - empty) / blocks))
  printf '%-8s build: %6d instructions per block ((%d - %d) / %d)\n' "$build" \
    "$per_block" "$full" "$empty" "$blocks"
  if [ "$build" = advsimd ]; then advsimd_per_block=$per_block; fi
done
advsimd_limit=20000
if [ "$advsimd_per_block" -gt "$advsimd_limit" ]; then
  echo "the advsimd build takes more than $advsimd_limit instructions per block" >&2
  exit 1
fi
