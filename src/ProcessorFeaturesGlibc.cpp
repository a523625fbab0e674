// SPDX-License-Identifier: MIT
// The x86 builds that run here, from glibc's table of the processor's features.
#include "ProcessorFeatures.h"

#if defined(__clang__)
// glibc's header spells its functions' return type _Bool, which g++ takes in C++ and
// clang++ does not; it means bool.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif

namespace objdigest {

// glibc counts a feature as active only where the system has turned on what it needs
// (the AVX state, for AVX2 and FMA). Asking the table costs no CPUID instruction,
// which traps to the hypervisor in a virtual machine. The SSE2 build runs wherever
// this program does: every x86-64 has SSE2, and a 32-bit x86 program is built for
// SSE2's doubles.
bool Sha1BuildRunsByGlibcTable(Sha1Build build) {
  switch (build) {
    case Sha1Build::kPortable:
    case Sha1Build::kSse2:
      return true;
    case Sha1Build::kSse41:
      return CPU_FEATURE_ACTIVE(SSE4_1);
    case Sha1Build::kAvx2:
      return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(FMA);
    case Sha1Build::kAdvSimd:  // AArch64 code
      return false;
  }
  return false;
}

}  // namespace objdigest
