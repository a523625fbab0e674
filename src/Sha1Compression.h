// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_SHA1COMPRESSION_H_
#define OBJDIGEST_SHA1COMPRESSION_H_

// What the builds of the SHA-1 compression share: the word type, the compression's
// shape, its chaining values and constants, the names of the builds, and the hooks
// through which the tests and benchmarks reach each build. Module4.cpp holds the
// portable build and the dispatch; each other build is a unit of its own that
// includes this header and nothing of Module4's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "ByteString.h"

// The word operations and each build's lane operations are small and sit inside the
// digest's innermost loops; forcing them inline lets each rotation count fold into
// constants.
#if defined(__GNUC__)
#define OBJDIGEST_INLINE inline __attribute__((always_inline))
#else
#define OBJDIGEST_INLINE inline
#endif

namespace objdigest {

// A 32-bit word as four bytes, most significant first: byte 0 weighs 2^24 and
// byte 3 weighs 1.
using Word32 = std::array<std::uint8_t, 4>;

inline constexpr int kWordBytes = 4;
inline constexpr int kWordBits = 32;
// SHA-1 digests its message in blocks of 64 bytes.
inline constexpr std::size_t kSha1BlockBytes = 64;

// The compression's shape (FIPS 180-4, 6.1.2), the same in every build: a schedule
// of 80 words, the first 16 read from the block; four round functions, each with its
// constant for 20 rounds; the schedule's rotation by 1 and the round's by 5 and 30.
inline constexpr std::size_t kSha1ScheduleWords = 80;
inline constexpr std::size_t kSha1BlockWords = kSha1BlockBytes / kWordBytes;
inline constexpr std::int16_t kSha1RoundsPerFunction = 20;
inline constexpr std::int16_t kSha1ScheduleRotation = 1;
inline constexpr std::int16_t kSha1RoundRotationA = 5;
inline constexpr std::int16_t kSha1RoundRotationB = 30;
static_assert(kSha1ScheduleWords == 4 * kSha1RoundsPerFunction);

// The chaining values H0 to H4, and the four round constants.
using Sha1ChainingValues = std::array<Word32, 5>;
using Sha1RoundConstants = std::array<Word32, 4>;

// The builds of the SHA-1 compression. kPortable is Module4's word operations as they
// stand, in the order written, and runs on every processor; it is the reference that
// the other builds are tested against. The x86 builds (Sha1Lanes.cpp, for 64-bit and
// 32-bit x86) rearrange the compression exactly and compute NumberToWord in its lane
// form, one byte per lane: kSse2 on any x86-64 and on the 32-bit x86 processors this
// program is built for (it needs SSE2's doubles), kSse41 with SSE4.1's rounding, kAvx2
// with AVX2 and FMA. kAdvSimd (Sha1LanesAdvSimd.cpp) is the same design for AArch64,
// with AdvSIMD's two-lane doubles, on every ARMv8-A processor.
enum class Sha1Build { kPortable, kSse2, kSse41, kAvx2, kAdvSimd };

// kSha1DigestRoom: the bytes that a digest in progress may take, in any build: the
// library's objdigest_hasher (256 bytes, fixed for every release) less the library's
// own record of the state.
inline constexpr std::size_t kSha1DigestRoom = 240;

// Sha1Digest: one SHA-1 digest in progress, owned by its caller for the length of
// one message: the chaining values, the round constants, the bytes that do not yet
// fill a block, and the message length so far in bytes (64 bits wide, so that no
// 32-bit count wraps on a message of 4 GiB or more). It holds no pointer and nothing
// allocated, so that a copy of its bytes is a digest of its own: the library keeps it
// in its caller's objdigest_hasher, which may be copied with memcpy, and every build's
// unit asserts that it fits the room there, kSha1DigestRoom bytes.
struct Sha1Digest {
  Sha1Build build;
  Sha1ChainingValues h;
  Sha1RoundConstants k;
  std::array<std::uint8_t, kSha1BlockBytes> pending;
  std::size_t pendingBytes;
  std::uint64_t length;
};

// FitsSha1DigestRoom: whether a build's state between calls fits a caller's
// objdigest_hasher: within kSha1DigestRoom, aligned to no more than its 8 bytes, and
// copied whole by memcpy. Each build's unit asserts it of the state it is carried in.
template <class State>
inline constexpr bool FitsSha1DigestRoom = sizeof(State) <= kSha1DigestRoom &&
                                           alignof(State) <= 8 &&
                                           std::is_trivially_copyable_v<State>;

// Sha1BuildName: the build's name in reports: "portable", "sse2", "sse4.1", "avx2",
// "advsimd".
const char* Sha1BuildName(Sha1Build build);

// Sha1BuildRuns: whether this processor runs build.
bool Sha1BuildRuns(Sha1Build build);

// FastestSha1Build: the build that Sha1Hex uses on this processor.
Sha1Build FastestSha1Build();

// Sha1HexWith: the digest computed with build, which must run here (else
// std::invalid_argument), so that tests can hold every build against the others.
std::string Sha1HexWith(const ByteString& message, Sha1Build build);

// NumberToWordWith: NumberToWord as build computes it (the lane form in the lane
// builds), which must run here (else std::invalid_argument). Every form equals
// NumberToWord for every double, rounding where its NumberMod rounds, and fails for
// NaN and infinity.
Word32 NumberToWordWith(double p, Sha1Build build);

// WordRotateLeftWith: WordRotateLeft(words[i], n) as build computes it in its
// compression, into out[i], for i from 0 to count - 1. build must run here, and n is
// one of the compression's counts, 1, 5 or 30 (else std::invalid_argument for
// either).
void WordRotateLeftWith(const Word32* words, std::size_t count, std::int16_t n, Sha1Build build,
                        Word32* out);

// Sha1RotationPower: the powers of two of WordRotateLeft(x, n), 2^n for the high part
// and 1 / 2^(32 - n) for the low part; Sha1RotationPowers: those of the compression's
// rotations by 1 (the schedule's), 5 and 30.
struct Sha1RotationPower {
  double high, low;
};
struct Sha1RotationPowers {
  Sha1RotationPower schedule, byA, byB;
};

// PowersOfSha1Rotations: those powers from the general power operation, as
// WordRotateLeft takes them. A lane build takes them once for every call of its
// compression, from this function out of its sight (Module4.cpp), so that a compiler
// that may not fold pow (clang does not under -fno-unsafe-math-optimizations) calls it
// here, six times, instead of twice for every rotation of every round.
Sha1RotationPowers PowersOfSha1Rotations();

// RotateWordsWith: WordRotateLeftWith for a lane build whose operations are the
// static members of Lanes, as its compression calls them: FromBytes,
// RotationsFor(powers) once, RotateLeft(x, r.schedule) for the schedule,
// RotateBy5And30(x, by5, by30, r) for the round, Check (which throws for lanes that
// are no byte values) and ToWord. The caller is compiled for the build's instruction
// set and inlines this.
template <class Lanes>
OBJDIGEST_INLINE void RotateWordsWith(const Word32* words, std::size_t count, std::int16_t n,
                                      Word32* out) {
  const auto r = Lanes::RotationsFor(PowersOfSha1Rotations());
  for (std::size_t i = 0; i < count; ++i) {
    const auto x = Lanes::FromBytes(words[i].data());
    if (n == kSha1ScheduleRotation) {
      const auto rotated = Lanes::RotateLeft(x, r.schedule);
      Lanes::Check(rotated);
      out[i] = Lanes::ToWord(rotated);
    } else {
      auto by5 = x, by30 = x;
      Lanes::RotateBy5And30(x, by5, by30, r);
      const auto rotated = n == kSha1RoundRotationA ? by5 : by30;
      Lanes::Check(rotated);
      out[i] = Lanes::ToWord(rotated);
    }
  }
}

}  // namespace objdigest

#endif  // OBJDIGEST_SHA1COMPRESSION_H_
