// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_SHA1LANES_H_
#define OBJDIGEST_SHA1LANES_H_

// The x86 builds of the SHA-1 compression, for 64-bit and 32-bit x86: the words'
// bytes in vector lanes, one byte per lane. Internal to the digest: Sha1Dispatch
// chooses among them and checks that the processor runs each before it calls it, and
// the tests reach their pieces here. cmake/Sha1Builds.cmake compiles Sha1Lanes.cpp for
// x86 only and then defines OBJDIGEST_SHA1_LANES for Sha1Dispatch.

#include <cstddef>
#include <cstdint>

#include "Sha1Compression.h"

namespace objdigest {

// CompressBlocksSse2, CompressBlocksSse41, CompressBlocksAvx2: the compression of
// count consecutive 64-byte blocks into h, as Module4's portable compression computes
// it, each with its instruction set, its rotations' factors made from powers.
void CompressBlocksSse2(const std::uint8_t* blocks, std::size_t count, Sha1ChainingValues& h,
                        const Sha1RoundConstants& k, const Sha1RotationPowers& powers);
void CompressBlocksSse41(const std::uint8_t* blocks, std::size_t count, Sha1ChainingValues& h,
                         const Sha1RoundConstants& k, const Sha1RotationPowers& powers);
void CompressBlocksAvx2(const std::uint8_t* blocks, std::size_t count, Sha1ChainingValues& h,
                        const Sha1RoundConstants& k, const Sha1RotationPowers& powers);

// LanesNumberToWordSse2, ...Sse41, ...Avx2: NumberToWord in each build's lane form,
// for NumberToWordWith; LanesWordRotateLeftSse2, ...Sse41, ...Avx2: WordRotateLeft as
// each build's compression computes it, for WordRotateLeftWith (n is 1, 5 or 30).
Word32 LanesNumberToWordSse2(double p);
Word32 LanesNumberToWordSse41(double p);
Word32 LanesNumberToWordAvx2(double p);
void LanesWordRotateLeftSse2(const Word32* words, std::size_t count, std::int16_t n,
                             const Sha1RotationPowers& powers, Word32* out);
void LanesWordRotateLeftSse41(const Word32* words, std::size_t count, std::int16_t n,
                              const Sha1RotationPowers& powers, Word32* out);
void LanesWordRotateLeftAvx2(const Word32* words, std::size_t count, std::int16_t n,
                             const Sha1RotationPowers& powers, Word32* out);

// LanesWordAddSse2, LanesWordAddSse41: WordAdd as LanesAdd computes it with SSE2 alone
// and with SSE4.1 (which the AVX2 build adds with too), for the tests.
Word32 LanesWordAddSse2(const Word32& x, const Word32& y);
Word32 LanesWordAddSse41(const Word32& x, const Word32& y);

// LanesWordAddFourSse2, LanesWordAddFourSse41: WordAdd(WordAdd(WordAdd(w, x), y), z)
// as LanesAddFour computes it, normalised once, for the tests.
Word32 LanesWordAddFourSse2(const Word32& w, const Word32& x, const Word32& y, const Word32& z);
Word32 LanesWordAddFourSse41(const Word32& w, const Word32& x, const Word32& y, const Word32& z);

}  // namespace objdigest

#endif  // OBJDIGEST_SHA1LANES_H_
