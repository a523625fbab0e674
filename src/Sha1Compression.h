// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_SHA1COMPRESSION_H_
#define OBJDIGEST_SHA1COMPRESSION_H_

// What every build of the SHA-1 compression shares, and the digest in progress that
// each carries between calls, whose size every build's unit asserts: the word type,
// the compression's shape, its chaining values and constants, the builds' names, and
// the powers of the rotations, which the dispatch takes for each call of a lane build.
// Sha1Dispatch chooses among the builds and Module4 holds the portable one; each lane
// build is a unit of its own that includes this header and nothing above it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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
inline constexpr std::size_t kSha1ChainWords = 5;
using Sha1ChainingValues = std::array<Word32, kSha1ChainWords>;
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
inline constexpr bool FitsSha1DigestRoom =
    sizeof(State) <= kSha1DigestRoom && alignof(State) <= 8 && std::is_trivially_copyable_v<State>;

// Sha1RotationPower: the powers of two of WordRotateLeft(x, n), 2^n for the high part
// and 1 / 2^(32 - n) for the low part; Sha1RotationPowers: those of the compression's
// rotations by 1 (the schedule's), 5 and 30.
struct Sha1RotationPower {
  double high, low;
};
struct Sha1RotationPowers {
  Sha1RotationPower schedule, byA, byB;
};

}  // namespace objdigest

#endif  // OBJDIGEST_SHA1COMPRESSION_H_
