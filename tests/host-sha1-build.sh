#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs COMMAND with OBJDIGEST_EXPECTED_SHA1_BUILD set to the build that the digest's
# dispatcher must choose on this host's own processor, from the features that Linux
# lists in /proc/cpuinfo (it lists AVX2 and FMA only where it has enabled their
# register state): avx2 with both, else sse4.1 with SSE4.1, else sse2. For x86
# programs that run on the host's processor, as the Windows programs do under wine.
# usage: host-sha1-build.sh COMMAND [ARGUMENT...]
flags=$(grep -m1 '^flags' /proc/cpuinfo 2>/dev/null | cut -d: -f2)
has() { case " $flags " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
if [ -n "$flags" ]; then
  if has avx2 && has fma; then build=avx2; elif has sse4_1; then build=sse4.1; else build=sse2; fi
  OBJDIGEST_EXPECTED_SHA1_BUILD=$build
  export OBJDIGEST_EXPECTED_SHA1_BUILD
fi
exec "$@"
