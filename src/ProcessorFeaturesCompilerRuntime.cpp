// SPDX-License-Identifier: MIT
// The x86 builds that run here, from the compiler's runtime (libgcc's or compiler-rt's
// table, filled by CPUID at start-up).
#include "ProcessorFeatures.h"

namespace objdigest {

// The runtime counts AVX2 and FMA only where the system saves the AVX state (OSXSAVE
// and XCR0). The SSE2 build runs wherever this program does: every x86-64 has SSE2,
// and a 32-bit x86 program is built for SSE2's doubles.
bool Sha1BuildRunsByCompilerRuntime(Sha1Build build) {
  switch (build) {
    case Sha1Build::kPortable:
    case Sha1Build::kSse2:
      return true;
    case Sha1Build::kSse41:
      return __builtin_cpu_supports("sse4.1");
    case Sha1Build::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case Sha1Build::kAdvSimd:  // AArch64 code
      return false;
  }
  return false;
}

}  // namespace objdigest
