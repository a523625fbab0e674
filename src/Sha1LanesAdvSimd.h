// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_SHA1LANESADVSIMD_H_
#define OBJDIGEST_SHA1LANESADVSIMD_H_

// The AArch64 build of the SHA-1 compression, with AdvSIMD: the words' bytes in vector
// lanes, one byte per lane, and NumberToWord in two-lane doubles. AdvSIMD is part of
// every ARMv8-A processor, so this build runs wherever an AArch64 program does.
// Internal to the digest: Sha1Dispatch calls it, and the tests reach its pieces here.
// cmake/Sha1Builds.cmake compiles Sha1LanesAdvSimd.cpp for AArch64 only and then
// defines OBJDIGEST_SHA1_ADVSIMD for Sha1Dispatch.

#include <cstddef>
#include <cstdint>

#include "Sha1Compression.h"

namespace objdigest {

// CompressBlocksAdvSimd: the compression of count consecutive 64-byte blocks into h,
// as Module4's portable compression computes it, its rotations' factors made from
// powers.
void CompressBlocksAdvSimd(const std::uint8_t* blocks, std::size_t count, Sha1ChainingValues& h,
                           const Sha1RoundConstants& k, const Sha1RotationPowers& powers);

// LanesNumberToWordAdvSimd: NumberToWord in this build's lane form, for
// NumberToWordWith; LanesWordRotateLeftAdvSimd: WordRotateLeft as this build's
// compression computes it, for WordRotateLeftWith (n is 1, 5 or 30).
Word32 LanesNumberToWordAdvSimd(double p);
void LanesWordRotateLeftAdvSimd(const Word32* words, std::size_t count, std::int16_t n,
                                const Sha1RotationPowers& powers, Word32* out);

// LanesWordSumAdvSimd: the sum modulo 2^32 of count words, 1 to 5, as this build adds
// them: byte by byte in lanes, the carries passed on once at the end, for the tests.
Word32 LanesWordSumAdvSimd(const Word32* words, std::size_t count);

}  // namespace objdigest

#endif  // OBJDIGEST_SHA1LANESADVSIMD_H_
