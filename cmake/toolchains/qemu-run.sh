#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Linux program of another processor under qemu's user-mode emulation with the
# cross toolchain's copy of the target's libraries, /usr/TRIPLET/lib, and no other.
# -L alone is not enough: the toolchain's dynamic loader would then take libraries
# that it does not find under the prefix from the host's multiarch directories
# (/usr/lib/TRIPLET, which libc6:arm64 and the like fill) and the host's ld.so.cache,
# and a loader of one glibc build with a libc.so.6 of another hangs in the first
# pthread_create. LD_LIBRARY_PATH, set for the program alone with -E, is searched
# before both. Every emulated run of the Linux cross targets goes through here.
# usage: cmake/toolchains/qemu-run.sh TRIPLET [QEMU-OPTION...] PROGRAM [ARGUMENT...]
# (TRIPLET as aarch64-linux-gnu; the processor is its first word.)
if [ "$#" -lt 2 ]; then
  echo "usage: qemu-run.sh TRIPLET [QEMU-OPTION...] PROGRAM [ARGUMENT...]" >&2
  exit 2
fi
triplet=$1
shift
root=/usr/$triplet
if [ ! -d "$root/lib" ]; then
  echo "qemu-run.sh: $root/lib does not exist: the cross toolchain for $triplet is not installed" >&2
  exit 2
fi
exec "qemu-${triplet%%-*}" -L "$root" -E "LD_LIBRARY_PATH=$root/lib" "$@"
