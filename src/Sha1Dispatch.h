// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_SHA1DISPATCH_H_
#define OBJDIGEST_SHA1DISPATCH_H_

// The choosing of a build of the SHA-1 compression: which builds this processor runs,
// the fastest of them, their names in reports, and the lane builds' kernels, with the
// powers of the rotations that a lane build is given at every call. Module4 holds the
// portable build and the digest over any build, and asks here for the others; the
// lane units and the readers of the processor's features stand below this one.

#include <cstddef>
#include <cstdint>

#include "Sha1Compression.h"

namespace objdigest {

// Sha1BuildName: the build's name in reports: "portable", "sse2", "sse4.1", "avx2",
// "advsimd".
const char* Sha1BuildName(Sha1Build build);

// Sha1BuildRuns: whether this processor runs build.
bool Sha1BuildRuns(Sha1Build build);

// FastestSha1Build: the build that Sha1Hex uses on this processor.
Sha1Build FastestSha1Build();

// Sha1BuildKernels: a build's compression and the operations that its tests reach,
// each in that build's own instructions. The compression and the rotation take the
// powers of the rotations from their caller (PowersOfSha1Rotations), which a build
// that rotates as WordRotateLeft does leaves unread.
struct Sha1BuildKernels {
  void (*compressBlocks)(const std::uint8_t* blocks, std::size_t count, Sha1ChainingValues& h,
                         const Sha1RoundConstants& k, const Sha1RotationPowers& powers);
  Word32 (*numberToWord)(double p);
  void (*rotateWords)(const Word32* words, std::size_t count, std::int16_t n,
                      const Sha1RotationPowers& powers, Word32* out);
};

// KernelsOf: a lane build's kernels, or a logic_error for the portable build, which
// is Module4's own, and for a build that this target does not have. The caller checks
// first that the processor runs the build.
const Sha1BuildKernels& KernelsOf(Sha1Build build);

// PowersOfSha1Rotations: the powers of the compression's rotations from the general
// power operation, as WordRotateLeft takes them. A lane build is given them for every
// call of its compression, from this function out of its sight, so that a compiler
// that may not fold pow (clang does not under -fno-unsafe-math-optimizations) calls it
// here, six times, instead of twice for every rotation of every round.
Sha1RotationPowers PowersOfSha1Rotations();

}  // namespace objdigest

#endif  // OBJDIGEST_SHA1DISPATCH_H_
