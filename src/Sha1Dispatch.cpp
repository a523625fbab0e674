// SPDX-License-Identifier: MIT
#include "Sha1Dispatch.h"

#include <cmath>
#include <stdexcept>

#if defined(OBJDIGEST_SHA1_ADVSIMD)
#include "Sha1LanesAdvSimd.h"
#endif
#if defined(OBJDIGEST_SHA1_LANES)
#include "ProcessorFeatures.h"
#include "Sha1Lanes.h"
#endif

namespace objdigest {

namespace {

// ThrowBuildNotCompiledHere: for a build that this target does not have, which
// Sha1Begin and the hooks refuse before any of it is reached.
[[noreturn]] void ThrowBuildNotCompiledHere() {
  throw std::logic_error("a SHA-1 build that this target does not have");
}

// Sha1BuildKernels: a lane build's compression and the operations that its tests
// reach, each in that build's own instructions.
struct Sha1BuildKernels {
  void (*compressBlocks)(const std::uint8_t* blocks, std::size_t count, Sha1ChainingValues& h,
                         const Sha1RoundConstants& k, const Sha1RotationPowers& powers);
  Word32 (*numberToWord)(double p);
  void (*rotateWords)(const Word32* words, std::size_t count, std::int16_t n,
                      const Sha1RotationPowers& powers, Word32* out);
};

// KernelsOf: a lane build's kernels, or a logic_error for the portable build and for
// a build that this target does not have.
const Sha1BuildKernels& KernelsOf(Sha1Build build) {
#if defined(OBJDIGEST_SHA1_LANES)
  static constexpr Sha1BuildKernels kSse2{CompressBlocksSse2, LanesNumberToWordSse2,
                                          LanesWordRotateLeftSse2};
  static constexpr Sha1BuildKernels kSse41{CompressBlocksSse41, LanesNumberToWordSse41,
                                           LanesWordRotateLeftSse41};
  static constexpr Sha1BuildKernels kAvx2{CompressBlocksAvx2, LanesNumberToWordAvx2,
                                          LanesWordRotateLeftAvx2};
#endif
#if defined(OBJDIGEST_SHA1_ADVSIMD)
  static constexpr Sha1BuildKernels kAdvSimd{CompressBlocksAdvSimd, LanesNumberToWordAdvSimd,
                                             LanesWordRotateLeftAdvSimd};
#endif
  switch (build) {
    case Sha1Build::kPortable:
      break;
#if defined(OBJDIGEST_SHA1_LANES)
    case Sha1Build::kSse2:
      return kSse2;
    case Sha1Build::kSse41:
      return kSse41;
    case Sha1Build::kAvx2:
      return kAvx2;
#else
    case Sha1Build::kSse2:
    case Sha1Build::kSse41:
    case Sha1Build::kAvx2:
      break;
#endif
    case Sha1Build::kAdvSimd:
#if defined(OBJDIGEST_SHA1_ADVSIMD)
      return kAdvSimd;
#else
      break;
#endif
  }
  ThrowBuildNotCompiledHere();
}

// PowersOfSha1Rotations: the powers of the compression's rotations from the general
// power operation, as WordRotateLeft takes them. A lane build is given them for every
// call of its compression, from here, out of its sight, so that a compiler that may
// not fold pow (clang does not under -fno-unsafe-math-optimizations) calls it here,
// six times, instead of twice for every rotation of every round.
Sha1RotationPowers PowersOfSha1Rotations() {
  const auto powers = [](std::int16_t n) {
    return Sha1RotationPower{std::pow(2.0, n), 1.0 / std::pow(2.0, kWordBits - n)};
  };
  return {powers(kSha1ScheduleRotation), powers(kSha1RoundRotationA), powers(kSha1RoundRotationB)};
}

}  // namespace

void LaneCompressBlocks(Sha1Build build, const std::uint8_t* blocks, std::size_t count,
                        Sha1ChainingValues& h, const Sha1RoundConstants& k) {
  KernelsOf(build).compressBlocks(blocks, count, h, k, PowersOfSha1Rotations());
}

Word32 LaneNumberToWord(Sha1Build build, double p) { return KernelsOf(build).numberToWord(p); }

void LaneRotateWords(Sha1Build build, const Word32* words, std::size_t count, std::int16_t n,
                     Word32* out) {
  KernelsOf(build).rotateWords(words, count, n, PowersOfSha1Rotations(), out);
}

const char* Sha1BuildName(Sha1Build build) {
  switch (build) {
    case Sha1Build::kPortable:
      return "portable";
    case Sha1Build::kSse2:
      return "sse2";
    case Sha1Build::kSse41:
      return "sse4.1";
    case Sha1Build::kAvx2:
      return "avx2";
    case Sha1Build::kAdvSimd:
      return "advsimd";
  }
  return "unknown";
}

// The x86 builds run as glibc's table or the compiler's runtime says
// (cmake/Sha1Builds.cmake links one reader); the AdvSIMD build runs on every AArch64
// processor, since every ARMv8-A processor has AdvSIMD; elsewhere only the portable
// build exists.
bool Sha1BuildRuns(Sha1Build build) {
#if defined(OBJDIGEST_GLIBC_CPU_FEATURES)
  return Sha1BuildRunsByGlibcTable(build);
#elif defined(OBJDIGEST_SHA1_LANES)
  return Sha1BuildRunsByCompilerRuntime(build);
#elif defined(OBJDIGEST_SHA1_ADVSIMD)
  return build == Sha1Build::kPortable || build == Sha1Build::kAdvSimd;
#else
  return build == Sha1Build::kPortable;
#endif
}

Sha1Build FastestSha1Build() {
  for (const Sha1Build build :
       {Sha1Build::kAdvSimd, Sha1Build::kAvx2, Sha1Build::kSse41, Sha1Build::kSse2}) {
    if (Sha1BuildRuns(build)) return build;
  }
  return Sha1Build::kPortable;
}

}  // namespace objdigest
