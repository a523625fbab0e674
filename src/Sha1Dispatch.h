// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_SHA1DISPATCH_H_
#define OBJDIGEST_SHA1DISPATCH_H_

// The choosing of a build of the SHA-1 compression: which builds this processor runs,
// the fastest of them, their names in reports, and the calls into the lane builds,
// each given the powers of its rotations here. Module4 holds the portable build and
// the digest over any build, and asks here for the others; the lane units and the
// readers of the processor's features stand below this one.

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

// LaneCompressBlocks: the compression of count consecutive 64-byte blocks into h with
// a lane build; LaneNumberToWord and LaneRotateWords: NumberToWord and WordRotateLeft
// (n is 1, 5 or 30) as that build computes them, for the hooks. Each takes the
// build's kernel and gives it the powers of the rotations; the portable build is
// Module4's own, and it and a build that this target does not have are a logic_error.
// The caller checks first that the processor runs the build.
void LaneCompressBlocks(Sha1Build build, const std::uint8_t* blocks, std::size_t count,
                        Sha1ChainingValues& h, const Sha1RoundConstants& k);
Word32 LaneNumberToWord(Sha1Build build, double p);
void LaneRotateWords(Sha1Build build, const Word32* words, std::size_t count, std::int16_t n,
                     Word32* out);

}  // namespace objdigest

#endif  // OBJDIGEST_SHA1DISPATCH_H_
