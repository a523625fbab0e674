// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_TESTS_EXPECTEDSHA1BUILDS_H_
#define OBJDIGEST_TESTS_EXPECTEDSHA1BUILDS_H_

// Which builds of the compression must run in this pass, known without the code under
// test. The runner may name the fastest (OBJDIGEST_EXPECTED_SHA1_BUILD): each pass
// under a processor model names the model's, and the runner under wine the host's
// from /proc/cpuinfo. On x86 the tests also read the processor's flags themselves,
// with CPUID and XGETBV, which is the expectation where the runner names none. Every
// build up to the fastest runs, and none past it: a build that wrongly "does not run"
// fails its tests instead of skipping them.

#include <array>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "Sha1Dispatch.h"

namespace testsupport {

using objdigest::Sha1Build;

// The builds that this target has, each needing what the one before it needs and
// more: on x86 the SSE2, SSE4.1 and AVX2 builds, on AArch64 the AdvSIMD build, after
// the portable build that every target has.
#if defined(__x86_64__) || defined(__i386__)
inline constexpr std::array<Sha1Build, 4> kSha1BuildsSlowestFirst{
    Sha1Build::kPortable, Sha1Build::kSse2, Sha1Build::kSse41, Sha1Build::kAvx2};
#elif defined(__aarch64__)
inline constexpr std::array<Sha1Build, 2> kSha1BuildsSlowestFirst{Sha1Build::kPortable,
                                                                  Sha1Build::kAdvSimd};
#else
inline constexpr std::array<Sha1Build, 1> kSha1BuildsSlowestFirst{Sha1Build::kPortable};
#endif

// Sha1BuildNamed: the build that Sha1BuildName names so, or none.
inline std::optional<Sha1Build> Sha1BuildNamed(std::string_view name) {
  for (const Sha1Build build : kSha1BuildsSlowestFirst) {
    if (name == objdigest::Sha1BuildName(build)) return build;
  }
  return std::nullopt;
}

#if defined(__x86_64__) || defined(__i386__)
// FastestBuildByTheProcessorsFlags: the fastest build that this processor's own flags
// allow, read here and not through the code under test: avx2 with AVX, AVX2 and FMA
// where the system saves the SSE and AVX registers (OSXSAVE, and XCR0 bits 1 and 2),
// else sse4.1 with SSE4.1, else sse2, which every x86 that runs this program has.
inline Sha1Build FastestBuildByTheProcessorsFlags() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return Sha1Build::kSse2;
  const bool sse41 = (ecx & bit_SSE4_1) != 0, fma = (ecx & bit_FMA) != 0;
  const bool avx = (ecx & bit_AVX) != 0, osxsave = (ecx & bit_OSXSAVE) != 0;
  bool avx2 = false;
  if (__get_cpuid_max(0, nullptr) >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    avx2 = (ebx & bit_AVX2) != 0;
  }
  bool avxState = false;
  if (osxsave) {
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    avxState = (low & 0x6u) == 0x6u;
  }
  if (avx && avx2 && fma && avxState) return Sha1Build::kAvx2;
  return sse41 ? Sha1Build::kSse41 : Sha1Build::kSse2;
}
#endif

// RunnersFastestSha1Build: the build that the runner names, if it names one; a name
// that is no build's is a std::invalid_argument.
inline std::optional<Sha1Build> RunnersFastestSha1Build() {
  const char* named = std::getenv("OBJDIGEST_EXPECTED_SHA1_BUILD");
  if (named == nullptr || *named == '\0') return std::nullopt;
  const std::optional<Sha1Build> build = Sha1BuildNamed(named);
  if (!build) throw std::invalid_argument(std::string("no build is named ") + named);
  return build;
}

// ExpectedFastestSha1Build: the runner's, else the processor's flags' on x86, else
// this target's fastest: every AArch64 processor has AdvSIMD.
inline Sha1Build ExpectedFastestSha1Build() {
  if (const std::optional<Sha1Build> named = RunnersFastestSha1Build()) return *named;
#if defined(__x86_64__) || defined(__i386__)
  return FastestBuildByTheProcessorsFlags();
#elif defined(__aarch64__)
  return Sha1Build::kAdvSimd;
#else
  return Sha1Build::kPortable;
#endif
}

// ExpectedToRun: whether build must run in this pass.
inline bool ExpectedToRun(Sha1Build build) {
  const Sha1Build fastest = ExpectedFastestSha1Build();
  for (const Sha1Build slower : kSha1BuildsSlowestFirst) {
    if (slower == build) return true;
    if (slower == fastest) return false;
  }
  return false;
}

}  // namespace testsupport

#endif  // OBJDIGEST_TESTS_EXPECTEDSHA1BUILDS_H_
