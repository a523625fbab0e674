// SPDX-License-Identifier: MIT
// The AArch64 build of the SHA-1 compression, with AdvSIMD's integer lanes and its
// two-lane doubles. Module4.cpp holds the portable compression that it is tested
// against, and Sha1Dispatch.cpp calls this one on every AArch64 processor.
#include "Sha1LanesAdvSimd.h"

#if !(defined(__GNUC__) && defined(__aarch64__))
#error \
    "Sha1LanesAdvSimd.cpp is AArch64 code for GCC and Clang; cmake/Sha1Builds.cmake adds it only there"
#endif
// A word's four bytes go into and out of the vector lanes as one 32-bit lane, whose
// byte lanes are in memory order on a little-endian processor only.
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "Sha1LanesAdvSimd.cpp moves bytes in little-endian lane order"
#endif

#include <arm_neon.h>

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "Attributes.h"

namespace objdigest {

// A digest with the AdvSIMD build's compression is carried between calls in a
// Sha1Digest, which the library keeps in its caller's objdigest_hasher.
static_assert(FitsSha1DigestRoom<Sha1Digest>, "a digest in progress fits objdigest_hasher");

namespace {

// The lane form of NumberToWord, one floor per byte, two bytes to a vector of two
// doubles: byte i of the word is
//   trunc(2^8 * (x - floor(x))),  with x = p / 2^(32 - 8i),
// the x86 builds' lane form (Sha1Lanes.cpp), trunc(p / 2^(24 - 8i) - 2^8 * floor(x)),
// with its factor 2^8 taken out of the difference, and exact by the same argument. x
// is the product of p with the exact inverse of the power of two, the same double as
// NumberMod's quotient; floor(x) is exact. The one rounding is that of the difference
// x - floor(x), which is NumberMod(p, 2^(32 - 8i)) / 2^(32 - 8i) rounded as NumberMod's
// own difference rounds (the two differ by a power of two only), in 0 to 1. The
// conversion to fixed point with 8 fraction bits (FCVTZU #8) multiplies by 2^8 exactly
// before it truncates, which for a value that is never negative is NumberToWord's
// floor. Every other step is exact, so the lane form equals NumberToWord for every
// finite double, a 256 included where NumberMod's difference rounds up to its divisor;
// a lane that is no byte value is caught by CheckLanes. FCVTZU turns NaN into 0, so NaN
// must never reach it: in the compression p is a spread of four bytes, a finite
// integer, and LanesNumberToWordAdvSimd refuses NaN and infinity first.
// kOuter[i] = 2^-(32 - 8i). The lanes are those of p * scale, for a power of two
// `scale`; the factors absorb it, exactly, so that p * scale is never computed.
constexpr std::array<double, kWordBytes> kOuter{0x1p-32, 0x1p-24, 0x1p-16, 0x1p-8};
constexpr int kFractionBits = 8;

// BytePair: bytes i and i + 1 of the lane form as uint64 lanes, for p in both lanes of
// spread and factors kOuter[i] * scale and kOuter[i + 1] * scale.
OBJDIGEST_INLINE uint64x2_t BytePair(float64x2_t spread, float64x2_t factors) {
  const float64x2_t x = vmulq_f64(spread, factors);
  return vcvtq_n_u64_f64(vsubq_f64(x, vrndmq_f64(x)), kFractionBits);
}

// The factors of bytes 0 and 1, and of bytes 2 and 3, for p * scale.
OBJDIGEST_INLINE float64x2_t Factors01(double scale) {
  return float64x2_t{kOuter[0] * scale, kOuter[1] * scale};
}
OBJDIGEST_INLINE float64x2_t Factors23(double scale) {
  return float64x2_t{kOuter[2] * scale, kOuter[3] * scale};
}

// The build keeps the working words, the schedule and the chaining values in vector
// registers as WordLanes: uint32 lane i holds byte i of the word, 0 to 255, so that the
// lane form's bytes are used where they are converted, and a word's bytes go to the
// double conversion without being packed and unpacked. A sum of words holds each
// lane's sum until it is normalised: below 2^16, so that its carry is its byte 1.
using WordLanes = uint32x4_t;
// ScheduleLanes: W[0] to W[79] as WordLanes.
using ScheduleLanes = WordLanes[kSha1ScheduleWords];

// WordLanesOf: uint64 lanes 0 and 1 of bytes01 and of bytes23 as lanes 0 to 3, which
// takes the low half of each: every value the lane form gives, 0 to 256, is in it.
OBJDIGEST_INLINE WordLanes WordLanesOf(uint64x2_t bytes01, uint64x2_t bytes23) {
  return vuzp1q_u32(vreinterpretq_u32_u64(bytes01), vreinterpretq_u32_u64(bytes23));
}

// SpreadNumber: WordToNumber(x) in both double lanes. The bytes are widened, converted
// and multiplied by their weights, two to a vector, and the four terms summed across
// the lanes; every term and sum is an integer below 2^32, so each step is exact, the
// fused multiply-add included.
OBJDIGEST_INLINE float64x2_t SpreadNumber(WordLanes x) {
  const float64x2_t bytes01 = vcvtq_f64_u64(vmovl_u32(vget_low_u32(x)));
  const float64x2_t bytes23 = vcvtq_f64_u64(vmovl_high_u32(x));
  const float64x2_t terms =
      vfmaq_f64(vmulq_f64(bytes01, float64x2_t{0x1p24, 0x1p16}), bytes23, float64x2_t{0x1p8, 1.0});
  return vpaddq_f64(terms, terms);
}

// Rotation: the factors of a rotation by n, for its high part 2^n and its low part
// 1 / 2^(32 - n); Rotations: those of the compression's three rotations, made once for
// every call of the compression from the powers that the dispatch takes.
struct Rotation {
  float64x2_t high01, high23, low01, low23;
};
struct Rotations {
  Rotation schedule, byA, byB;
};
OBJDIGEST_INLINE Rotation RotationOf(const Sha1RotationPower& power) {
  return {Factors01(power.high), Factors23(power.high), Factors01(power.low), Factors23(power.low)};
}

// SpreadRotateLeft: WordRotateLeft(x, n) for U = WordToNumber(x) as SpreadNumber gives
// it, from the Rotation of n: the lanes of U * 2^n and of U / 2^(32 - n), ORed byte by
// byte, to be checked with the block's other rotations.
OBJDIGEST_INLINE WordLanes SpreadRotateLeft(float64x2_t spread, const Rotation& r) {
  return WordLanesOf(vorrq_u64(BytePair(spread, r.high01), BytePair(spread, r.low01)),
                     vorrq_u64(BytePair(spread, r.high23), BytePair(spread, r.low23)));
}

// CheckLanes: the lanes of rotations, ORed, must all be byte values, as NumberToWord checks
// them; any other value sets a bit above the low byte of its lane.
OBJDIGEST_INLINE void CheckLanes(WordLanes lanes) {
  if (vmaxvq_u32(lanes) > 0xFF) throw std::overflow_error("overflow in word arithmetic");
}

// LanesFromBytes: a word's four bytes into lanes 0 to 3, widened twice. The bytes are
// moved into the vector as one 32-bit lane, never read as a number.
OBJDIGEST_INLINE WordLanes LanesFromBytes(const std::uint8_t* bytes) {
  std::uint32_t four;
  std::memcpy(&four, bytes, kWordBytes);
  return vmovl_u16(vget_low_u16(vmovl_u8(vreinterpret_u8_u32(vdup_n_u32(four)))));
}

// LanesToWord: the word whose bytes 0 to 3 are lanes 0 to 3, which CheckLanes has found to
// be byte values: byte 0 of each lane, gathered by the table lookup.
OBJDIGEST_INLINE Word32 LanesToWord(WordLanes lanes) {
  const uint8x16_t lowBytes = {0,    4,    8,    12,   0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const std::uint32_t four =
      vgetq_lane_u32(vreinterpretq_u32_u8(vqtbl1q_u8(vreinterpretq_u8_u32(lanes), lowBytes)), 0);
  Word32 word;
  std::memcpy(word.data(), &four, kWordBytes);
  return word;
}

// LanesRoundFunction: RoundFunction for the rounds of group G, 0 to 3, as bit
// selections: the choice (b AND c) OR ((NOT b) AND d) takes c where b has a one and d
// where it has a zero; the majority takes d where b and c differ and b where they
// agree. Each is the same function bit by bit, and keeps the lanes' upper bits zero.
template <std::size_t G>
OBJDIGEST_INLINE WordLanes LanesRoundFunction(WordLanes b, WordLanes c, WordLanes d) {
  if constexpr (G == 0) {
    return vbslq_u32(b, c, d);
  } else if constexpr (G == 2) {
    return vbslq_u32(veorq_u32(b, c), d, b);
  } else {
    return veorq_u32(veorq_u32(b, c), d);
  }
}

// Carries: byte 1 of lanes 1 to 3 (a lane's carry, its bits 8 and up, for a lane
// below 2^16) as byte 0 of lanes 0 to 2, the lanes of the next more significant
// bytes; lane 3 gets none, and lane 0's own carry is dropped. The table lookup gives
// 0 for an index out of range.
OBJDIGEST_INLINE WordLanes Carries(WordLanes sum) {
  const uint8x16_t carryBytes = {5,  0xFF, 0xFF, 0xFF, 9,    0xFF, 0xFF, 0xFF,
                                 13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  return vreinterpretq_u32_u8(vqtbl1q_u8(vreinterpretq_u8_u32(sum), carryBytes));
}

// LanesNormalise: the bytes of a sum of up to five words, added lane by lane. Each pass
// keeps every lane modulo 256 and adds its carry to the lane of the next more
// significant byte, so that a carry crosses one byte per pass; the passes go on while
// a carry is still on its way into bytes 0 to 2, and byte 0's own is dropped by the
// final modulo. Most sums need one pass.
// Invariant: before and after every pass each lane is below 2^16 (five terms sum to
// below 5 * 256, and a pass leaves a lane below 256 plus the carry it takes), and the
// lanes, weighed 2^24, 2^16, 2^8 and 1, sum to the words' sum modulo 2^32, which is
// WordAdd's sum of them in any order: once bytes 1 to 3 are below 256, the lanes
// modulo 256 are its bytes.
OBJDIGEST_INLINE WordLanes LanesNormalise(WordLanes sum) {
  const uint32x4_t byteMask = vdupq_n_u32(0xFF);
  WordLanes carries = Carries(sum);
  do {
    sum = vaddq_u32(vandq_u32(sum, byteMask), carries);
    carries = Carries(sum);
  } while (vmaxvq_u32(carries) != 0);
  return vandq_u32(sum, byteMask);
}

// The build's word operations in lanes, as the hooks of the tests also reach them:
// FromBytes, Check, ToWord, RotationsFor(powers), RotateLeft(x, r) by the Rotation r,
// and RotateBy5And30(x, by5, by30, r), which gives WordRotateLeft(x, 5) and
// WordRotateLeft(x, 30) from one U.
struct LanesAdvSimd {
  static WordLanes FromBytes(const std::uint8_t* bytes) { return LanesFromBytes(bytes); }
  static void Check(WordLanes lanes) { CheckLanes(lanes); }
  static Word32 ToWord(WordLanes lanes) { return LanesToWord(lanes); }
  static Rotations RotationsFor(const Sha1RotationPowers& p) {
    return {RotationOf(p.schedule), RotationOf(p.byA), RotationOf(p.byB)};
  }
  static WordLanes RotateLeft(WordLanes x, const Rotation& r) {
    return SpreadRotateLeft(SpreadNumber(x), r);
  }
  static void RotateBy5And30(WordLanes x, WordLanes& by5, WordLanes& by30, const Rotations& r) {
    const float64x2_t u = SpreadNumber(x);
    by5 = SpreadRotateLeft(u, r.byA);
    by30 = SpreadRotateLeft(u, r.byB);
  }
};

// LanesRound: one round of CompressBlocksAdvSimd; G is the round's group of 20, which
// chooses the round function and the constant, and t the round. bBy30 is
// WordRotateLeft(b, 30), computed in the round before, where b was a; rotations
// gathers the block's rotations for its one check.
template <std::size_t G>
OBJDIGEST_INLINE void LanesRound(std::size_t t, ScheduleLanes& w, WordLanes& a, WordLanes& b,
                                 WordLanes& bBy30, WordLanes& c, WordLanes& d, WordLanes& e,
                                 WordLanes k, WordLanes& rotations, const Rotations& r) {
  const WordLanes partial =
      vaddq_u32(vaddq_u32(vaddq_u32(e, w[t]), k), LanesRoundFunction<G>(b, c, d));
  WordLanes aBy5, aBy30;
  LanesAdvSimd::RotateBy5And30(a, aBy5, aBy30, r);
  rotations = vorrq_u32(rotations, vorrq_u32(aBy5, aBy30));
  if (t + kSha1BlockWords < kSha1ScheduleWords) {
    // W[t + 16] from W[t + 13], W[t + 8], W[t + 2] and W[t], as the schedule has it.
    const WordLanes next = LanesAdvSimd::RotateLeft(
        veorq_u32(veorq_u32(veorq_u32(w[t + 13], w[t + 8]), w[t + 2]), w[t]), r.schedule);
    rotations = vorrq_u32(rotations, next);
    w[t + kSha1BlockWords] = next;
  }
  e = d;
  d = c;
  c = bBy30;
  bBy30 = aBy30;
  b = a;
  a = LanesNormalise(vaddq_u32(partial, aBy5));
}

template <std::size_t G>
OBJDIGEST_INLINE void LanesGroup(ScheduleLanes& w, WordLanes& a, WordLanes& b, WordLanes& bBy30,
                                 WordLanes& c, WordLanes& d, WordLanes& e,
                                 const Sha1RoundConstants& k, WordLanes& rotations,
                                 const Rotations& r) {
  const WordLanes constant = LanesFromBytes(k[G].data());
  for (std::size_t i = 0; i < std::size_t{kSha1RoundsPerFunction}; ++i) {
    LanesRound<G>(G * std::size_t{kSha1RoundsPerFunction} + i, w, a, b, bBy30, c, d, e, constant,
                  rotations, r);
  }
}

}  // namespace

// CompressBlocksAdvSimd: the compression of CompressBlocksPortable with the words in
// lanes and exact rearrangements:
// - W[t + 16] is computed in round t, from words that earlier rounds have computed
//   (the same values as the schedule computed first);
// - the rounds run as their four groups of 20, so that each group's round function
//   and constant are fixed when it is compiled;
// - temp is the sum of its five terms f, e, W[t], K and WordRotateLeft(a, 5) taken
//   lane by lane and normalised once, which is their WordAdd chain's value: addition
//   modulo 2^32 is associative and commutative, and each lane stays below 5 * 256, so
//   every lane sum is exact (LanesNormalise); the rotation of a comes last, so that the
//   terms that do not depend on a are summed while a is still being rotated;
// - WordRotateLeft(b, 30) is computed one round early, together with
//   WordRotateLeft(a, 5) from the same a, whose value both take;
// - a block's rotations are checked together at its end, before its words are added
//   into the chaining values: an overflow fails the digest as it would in the round.
OBJDIGEST_FLATTEN void CompressBlocksAdvSimd(const std::uint8_t* blocks, std::size_t count,
                                             Sha1ChainingValues& h, const Sha1RoundConstants& k,
                                             const Sha1RotationPowers& powers) {
  const Rotations r = LanesAdvSimd::RotationsFor(powers);
  ScheduleLanes w;
  WordLanes chain[kSha1ChainWords];
  for (std::size_t j = 0; j < kSha1ChainWords; ++j) chain[j] = LanesFromBytes(h[j].data());
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* block = blocks + i * kSha1BlockBytes;
    for (std::size_t t = 0; t < kSha1BlockWords; ++t) w[t] = LanesFromBytes(block + kWordBytes * t);
    WordLanes a = chain[0], b = chain[1], c = chain[2], d = chain[3], e = chain[4];
    WordLanes bBy30 = LanesAdvSimd::RotateLeft(b, r.byB);
    WordLanes rotations = bBy30;
    LanesGroup<0>(w, a, b, bBy30, c, d, e, k, rotations, r);
    LanesGroup<1>(w, a, b, bBy30, c, d, e, k, rotations, r);
    LanesGroup<2>(w, a, b, bBy30, c, d, e, k, rotations, r);
    LanesGroup<3>(w, a, b, bBy30, c, d, e, k, rotations, r);
    LanesAdvSimd::Check(rotations);
    chain[0] = LanesNormalise(vaddq_u32(chain[0], a));
    chain[1] = LanesNormalise(vaddq_u32(chain[1], b));
    chain[2] = LanesNormalise(vaddq_u32(chain[2], c));
    chain[3] = LanesNormalise(vaddq_u32(chain[3], d));
    chain[4] = LanesNormalise(vaddq_u32(chain[4], e));
  }
  for (std::size_t j = 0; j < kSha1ChainWords; ++j) h[j] = LanesToWord(chain[j]);
}

Word32 LanesNumberToWordAdvSimd(double p) {
  if (!std::isfinite(p)) throw std::overflow_error("overflow in word arithmetic");
  const float64x2_t spread = vdupq_n_f64(p);
  const WordLanes lanes =
      WordLanesOf(BytePair(spread, Factors01(1.0)), BytePair(spread, Factors23(1.0)));
  LanesAdvSimd::Check(lanes);
  return LanesAdvSimd::ToWord(lanes);
}

// LanesWordRotateLeftAdvSimd: each word rotated as the compression rotates it: the
// rotations' factors made once, RotateLeft for the schedule's count and
// RotateBy5And30 for the round's, each result checked before it is a word.
OBJDIGEST_FLATTEN void LanesWordRotateLeftAdvSimd(const Word32* words, std::size_t count,
                                                  std::int16_t n, const Sha1RotationPowers& powers,
                                                  Word32* out) {
  const Rotations r = LanesAdvSimd::RotationsFor(powers);
  for (std::size_t i = 0; i < count; ++i) {
    const WordLanes x = LanesFromBytes(words[i].data());
    WordLanes rotated = x;
    if (n == kSha1ScheduleRotation) {
      rotated = LanesAdvSimd::RotateLeft(x, r.schedule);
    } else {
      WordLanes by5 = x, by30 = x;
      LanesAdvSimd::RotateBy5And30(x, by5, by30, r);
      rotated = n == kSha1RoundRotationA ? by5 : by30;
    }
    CheckLanes(rotated);
    out[i] = LanesToWord(rotated);
  }
}

Word32 LanesWordSumAdvSimd(const Word32* words, std::size_t count) {
  if (count < 1 || count > 5) throw std::invalid_argument("a sum of one to five words");
  WordLanes sum = LanesFromBytes(words[0].data());
  for (std::size_t i = 1; i < count; ++i) sum = vaddq_u32(sum, LanesFromBytes(words[i].data()));
  return LanesToWord(LanesNormalise(sum));
}

}  // namespace objdigest
