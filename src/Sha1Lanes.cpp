// SPDX-License-Identifier: MIT
// The x86 builds of the SHA-1 compression: SSE2, SSE4.1 and AVX2 with FMA, for 64-bit
// and 32-bit x86 alike. Module4.cpp holds the portable compression that these are
// tested against, and Sha1Dispatch.cpp calls each only where the processor runs it.
#include "Sha1Lanes.h"

#if !(defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)))
#error "Sha1Lanes.cpp is x86 code for GCC and Clang; cmake/Sha1Builds.cmake adds it only there"
#endif
// The SSE2 build is compiled for the whole program's instruction set, which holds
// SSE2 on every x86-64 and, by the doubles' needs, on 32-bit x86 (-msse2 -mfpmath=sse).
#if !defined(__SSE2__)
#error "the lane builds need SSE2: on 32-bit x86, build with -msse2 -mfpmath=sse"
#endif

#include <immintrin.h>

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "Attributes.h"

namespace objdigest {

// A digest with the x86 builds' compression is carried between calls in a
// Sha1Digest, which the library keeps in its caller's objdigest_hasher.
static_assert(FitsSha1DigestRoom<Sha1Digest>, "a digest in progress fits objdigest_hasher");

namespace {

#define OBJDIGEST_SSE41 __attribute__((target("sse4.1")))
#define OBJDIGEST_AVX2 __attribute__((target("avx2,fma")))

// The lane form of NumberToWord, one lane per byte, with one floor per byte: byte i
// of the word is
//   trunc(p / 2^(24 - 8i) - 256 * floor(p / 2^(32 - 8i))).
// Each quotient by a power of two is the product with its exact inverse, and 256
// times the floor is exact, so the one rounding is that of the difference: it is
// NumberMod(p, 2^(32 - 8i)) / 2^(24 - 8i) rounded as NumberMod rounds it, and never
// negative, so that trunc is NumberToWord's floor. The lane form therefore equals
// NumberToWord for every double, and gives NaN for NaN and infinity. The results are
// the four bytes as int32 lanes 0 to 3; a lane that is no byte value is caught by
// LanesToWord. The factors: kInner[i] = 2^-(24 - 8i), kOuter[i] = 2^-(32 - 8i). The
// lanes are those of p * scale, for a power of two `scale`; the factors absorb it,
// exactly, so that the product p * scale is never waited for.
constexpr std::array<double, kWordBytes> kInner{0x1p-24, 0x1p-16, 0x1p-8, 1.0};
constexpr std::array<double, kWordBytes> kOuter{0x1p-32, 0x1p-24, 0x1p-16, 0x1p-8};

// FloorSse2: rounding toward minus infinity with SSE2 alone. Below 2^52 in magnitude
// adding and subtracting copysign(2^52, x) rounds x to an integer, which is stepped
// down where it rounded up; from 2^52 on every double is an integer already, and
// NaN stays NaN.
inline __m128d FloorSse2(__m128d x) {
  const __m128d signBit = _mm_set1_pd(-0.0);
  const __m128d big = _mm_set1_pd(0x1p52);
  const __m128d magic = _mm_or_pd(big, _mm_and_pd(x, signBit));
  __m128d r = _mm_sub_pd(_mm_add_pd(x, magic), magic);
  r = _mm_sub_pd(r, _mm_and_pd(_mm_cmpgt_pd(r, x), _mm_set1_pd(1.0)));
  const __m128d keep = _mm_cmpge_pd(_mm_andnot_pd(signBit, x), big);
  return _mm_or_pd(_mm_and_pd(keep, x), _mm_andnot_pd(keep, r));
}

// PairFactors: the lane form's factors for p * scale in two-lane vectors, bytes 0 and
// 1 in one and 2 and 3 in the other: kInner and kOuter times scale, exact for a power
// of two.
struct PairFactors {
  __m128d inner01, inner23, outer01, outer23;
};
inline PairFactors PairFactorsFor(double scale) {
  const __m128d scaled = _mm_set1_pd(scale);
  return {_mm_mul_pd(scaled, _mm_loadu_pd(kInner.data())),
          _mm_mul_pd(scaled, _mm_loadu_pd(kInner.data() + 2)),
          _mm_mul_pd(scaled, _mm_loadu_pd(kOuter.data())),
          _mm_mul_pd(scaled, _mm_loadu_pd(kOuter.data() + 2))};
}

// ByteLanesInPairs: the lane form in two-lane vectors, with Floor for the rounding
// toward minus infinity, for p * scale with p in both lanes of `spread` and the
// factors of scale.
template <auto Floor>
OBJDIGEST_INLINE __m128i ByteLanesInPairs(__m128d spread, const PairFactors& f) {
  const __m128d weight = _mm_set1_pd(256.0);
  const __m128d byte01 = _mm_sub_pd(_mm_mul_pd(spread, f.inner01),
                                    _mm_mul_pd(weight, Floor(_mm_mul_pd(spread, f.outer01))));
  const __m128d byte23 = _mm_sub_pd(_mm_mul_pd(spread, f.inner23),
                                    _mm_mul_pd(weight, Floor(_mm_mul_pd(spread, f.outer23))));
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(byte01), _mm_cvttpd_epi32(byte23));
}

OBJDIGEST_SSE41 inline __m128d FloorSse41(__m128d x) { return _mm_floor_pd(x); }

// LanesToWord: the word whose bytes 0 to 3 are int32 lanes 0 to 3. A lane converts
// exactly when it holds a byte value; any other value, NaN included, converts to a
// number outside 0 to 255 (0x80000000 when out of the int32 range), which sets a bit
// above the low byte of its lane: an overflow, as in NumberToWord.
inline Word32 LanesToWord(__m128i lanes) {
  const __m128i outside = _mm_and_si128(lanes, _mm_set1_epi32(~0xFF));
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(outside, _mm_setzero_si128())) != 0xFFFF) {
    throw std::overflow_error("overflow in word arithmetic");
  }
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lanes, lanes), lanes);
  const int packed = _mm_cvtsi128_si32(bytes);
  Word32 word;
  std::memcpy(word.data(), &packed, kWordBytes);  // lane 0 is the lowest address: byte 0
  return word;
}

// The masks of SSSE3's byte shuffle: byte j of the result is byte mask[j] of the
// source, or 0 where mask[j] is -1.
// LowByteOfEachLane: byte 0 of int32 lanes 0 to 3, in order, as bytes 0 to 3.
inline __m128i LowByteOfEachLane() {
  return _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
}
// CarryToLaneBefore: byte 1 of int32 lanes 1 to 3 (a lane's carry, bit 8 of a sum
// below 512) as byte 0 of lanes 0 to 2; lane 3 gets 0.
inline __m128i CarryToLaneBefore() {
  return _mm_setr_epi8(5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1, -1, -1, -1, -1);
}

// LanesToWordSse41: LanesToWord with SSE4.1's test and SSSE3's byte shuffle, which
// take fewer steps.
OBJDIGEST_SSE41 inline Word32 LanesToWordSse41(__m128i lanes) {
  if (!_mm_testz_si128(lanes, _mm_set1_epi32(~0xFF))) {
    throw std::overflow_error("overflow in word arithmetic");
  }
  const __m128i bytes = _mm_shuffle_epi8(lanes, LowByteOfEachLane());
  const int packed = _mm_cvtsi128_si32(bytes);
  Word32 word;
  std::memcpy(word.data(), &packed, kWordBytes);  // lane 0 is the lowest address: byte 0
  return word;
}

// The lane builds keep the working words, the schedule and the chaining values in
// SSE registers as WordLanes: int32 lane i holds byte i of the word, 0 to 255, so that
// the lane form's bytes are used where they are converted, and a word's bytes go to
// the double conversion without being packed and unpacked. The byte operations act
// on each lane alone; a lane's upper 24 bits stay zero throughout.
using WordLanes = __m128i;
// ScheduleLanes: W[0] to W[79] as WordLanes.
using ScheduleLanes = WordLanes[kSha1ScheduleWords];

inline WordLanes LanesAnd(WordLanes x, WordLanes y) { return _mm_and_si128(x, y); }
inline WordLanes LanesOr(WordLanes x, WordLanes y) { return _mm_or_si128(x, y); }
inline WordLanes LanesXor(WordLanes x, WordLanes y) { return _mm_xor_si128(x, y); }
// LanesAndNot: (NOT x) AND y; the complement's upper bits meet y's zero bits.
inline WordLanes LanesAndNot(WordLanes x, WordLanes y) { return _mm_andnot_si128(x, y); }

// LanesRoundFunction: RoundFunction for the rounds of group G, 0 to 3.
template <std::size_t G>
OBJDIGEST_INLINE WordLanes LanesRoundFunction(WordLanes b, WordLanes c, WordLanes d) {
  if constexpr (G == 0) {
    return LanesOr(LanesAnd(b, c), LanesAndNot(b, d));
  } else if constexpr (G == 2) {
    return LanesOr(LanesOr(LanesAnd(b, c), LanesAnd(b, d)), LanesAnd(c, d));
  } else {
    return LanesXor(LanesXor(b, c), d);
  }
}

// LanesNormalise: the word whose bytes, weighed 2^24, 2^16, 2^8 and 1, sum to the
// lanes of `sum` so weighed, modulo 2^32, for lanes below 1,024. Each pass keeps
// every lane's sum modulo 256 and adds its carry, bits 8 and up, to the lane of the
// next more significant byte (Carries: byte 3 to 2, 2 to 1, 1 to 0; the carry out of
// byte 0 is dropped), so that a carry crosses one byte per pass. The passes go on
// while a carry is still on its way, in byte 1 or 2 (Pending); byte 3 takes no carry,
// and byte 0's is dropped by the final modulo. Most sums need one pass.
// Invariant: after every pass each lane is below 512 (a byte plus a carry of at most
// 3 from a lane below 1,024, or of 1 from a lane below 512), so that only bit 8 can
// hold a carry still on its way, and the lanes so weighed keep their sum modulo 2^32;
// once bytes 1 to 3 are below 256, the lanes modulo 256 are the word's bytes.
template <auto Carries, auto Pending>
OBJDIGEST_INLINE WordLanes LanesNormalise(__m128i sum) {
  const __m128i byteMask = _mm_set1_epi32(0xFF);
  do {
    sum = _mm_add_epi32(_mm_and_si128(sum, byteMask), Carries(sum));
  } while (Pending(sum));
  return _mm_and_si128(sum, byteMask);
}
// LanesAdd: WordAdd, each lane taking x.bi + y.bi, below 512.
template <auto Carries, auto Pending>
OBJDIGEST_INLINE WordLanes LanesAdd(WordLanes x, WordLanes y) {
  return LanesNormalise<Carries, Pending>(_mm_add_epi32(x, y));
}

// LanesAddFour: WordAdd(WordAdd(WordAdd(w, x), y), z), the four words' lanes summed
// first and normalised once. Each lane of the sum is at most 4 * 255 = 1,020, below
// 1,024, so its carry (bits 8 and 9) is at most 3, which either carry step passes on
// whole (SSE2's shift takes every bit from 8 up, SSSE3's shuffle bits 8 to 15), and
// after the first pass every lane is at most 255 + 3 = 258: every step is exact, and
// the lanes so weighed sum to the four words modulo 2^32.
template <auto Carries, auto Pending>
OBJDIGEST_INLINE WordLanes LanesAddFour(WordLanes w, WordLanes x, WordLanes y, WordLanes z) {
  // w last: the round's function, the one term that waits for the round before.
  return LanesNormalise<Carries, Pending>(_mm_add_epi32(w, _mm_add_epi32(_mm_add_epi32(x, y), z)));
}

// PendingCarryBits: bit 8 of bytes 1 and 2, where a carry still on its way shows.
inline __m128i PendingCarryBits() { return _mm_setr_epi32(0, 0x100, 0x100, 0); }

// With SSE2 alone: each lane's bits 8 and up, one lane down; and a comparison.
inline __m128i CarriesSse2(__m128i sum) { return _mm_srli_si128(_mm_srli_epi32(sum, 8), 4); }
inline bool PendingSse2(__m128i sum) {
  const __m128i pending = _mm_and_si128(sum, PendingCarryBits());
  return _mm_movemask_epi8(_mm_cmpeq_epi32(pending, _mm_setzero_si128())) != 0xFFFF;
}
// With SSSE3's byte shuffle and SSE4.1's test.
OBJDIGEST_SSE41 inline __m128i CarriesSse41(__m128i sum) {
  return _mm_shuffle_epi8(sum, CarryToLaneBefore());
}
OBJDIGEST_SSE41 inline bool PendingSse41(__m128i sum) {
  return !_mm_testz_si128(sum, PendingCarryBits());
}

// LanesFromBytes: a word's four bytes into lanes 0 to 3.
inline WordLanes LanesFromBytesSse2(const std::uint8_t* bytes) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_loadu_si32(bytes), zero), zero);
}
OBJDIGEST_SSE41 inline WordLanes LanesFromBytesSse41(const std::uint8_t* bytes) {
  return _mm_cvtepu8_epi32(_mm_loadu_si32(bytes));
}

// The lanes of rotations, ORed, must all be byte values, as NumberToWord checks them;
// any other value, NaN included, converts to one with a bit above the low byte
// (0x80000000 when out of the int32 range). A round checks its rotations together,
// before any of them is kept.
inline void CheckLanesSse2(__m128i lanes) { LanesToWord(lanes); }
OBJDIGEST_SSE41 inline void CheckLanesSse41(__m128i lanes) { LanesToWordSse41(lanes); }

// SpreadNumber: WordToNumber(x) in every double lane. The bytes are converted and
// multiplied by their weights, and the four terms are summed in pairs across the
// lanes; every term and sum is an integer below 2^32, so each step is exact. With
// SSE2 the vectors hold two lanes, with AVX2 four.
inline __m128d SpreadNumberSse2(WordLanes x) {
  const __m128d terms =
      _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(x), _mm_setr_pd(16777216.0, 65536.0)),
                 _mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(x, x)), _mm_setr_pd(256.0, 1.0)));
  return _mm_add_pd(terms, _mm_shuffle_pd(terms, terms, 0b01));
}
OBJDIGEST_AVX2 inline __m256d SpreadNumberAvx2(WordLanes x) {
  const __m256d terms =
      _mm256_mul_pd(_mm256_cvtepi32_pd(x), _mm256_setr_pd(16777216.0, 65536.0, 256.0, 1.0));
  const __m256d pairs = _mm256_add_pd(terms, _mm256_permute_pd(terms, 0b0101));
  return _mm256_add_pd(pairs, _mm256_permute2f128_pd(pairs, pairs, 1));
}

// SpreadByteLanes: the lane form for p * scale with p in every lane of `spread`, from
// the factors of scale.
inline __m128i SpreadByteLanesSse2(const __m128d& spread, const PairFactors& f) {
  return ByteLanesInPairs<FloorSse2>(spread, f);
}
OBJDIGEST_SSE41 inline __m128i SpreadByteLanesSse41(const __m128d& spread, const PairFactors& f) {
  return ByteLanesInPairs<FloorSse41>(spread, f);
}
// QuadFactors: the factors in four-lane vectors, bytes 0 to 3 in one.
struct QuadFactors {
  __m256d inner, outer;
};
OBJDIGEST_AVX2 inline QuadFactors QuadFactorsFor(double scale) {
  const __m256d scaled = _mm256_set1_pd(scale);
  return {_mm256_mul_pd(scaled, _mm256_loadu_pd(kInner.data())),
          _mm256_mul_pd(scaled, _mm256_loadu_pd(kOuter.data()))};
}
// In one four-lane vector. The fused multiply-add only joins an exact product (an
// integer times 256) to the subtraction, so it rounds exactly as the separate
// operations do.
OBJDIGEST_AVX2 inline __m128i SpreadByteLanesAvx2(const __m256d& spread, const QuadFactors& f) {
  return _mm256_cvttpd_epi32(_mm256_fnmadd_pd(_mm256_floor_pd(_mm256_mul_pd(spread, f.outer)),
                                              _mm256_set1_pd(256.0),
                                              _mm256_mul_pd(spread, f.inner)));
}

// Rotation: the lane form's factors of a rotation's two powers.
template <class Factors>
struct Rotation {
  Factors high, low;
};
template <auto FactorsFor>
OBJDIGEST_INLINE auto RotationFor(const Sha1RotationPower& powers) {
  return Rotation<decltype(FactorsFor(1.0))>{FactorsFor(powers.high), FactorsFor(powers.low)};
}

// SpreadRotateLeft: WordRotateLeft(x, n) for U = WordToNumber(x) as a SpreadNumber
// gives it, from the Rotation of n: the lanes of U * 2^n and of U / 2^(32 - n), ORed
// byte by byte, to be checked with the round's other rotations.
template <auto SpreadByteLanes, class Spread, class Factors>
OBJDIGEST_INLINE WordLanes SpreadRotateLeft(const Spread& spread, const Rotation<Factors>& r) {
  return LanesOr(SpreadByteLanes(spread, r.high), SpreadByteLanes(spread, r.low));
}

// Rotations: the factors of the compression's three rotations.
template <class Factors>
struct Rotations {
  Rotation<Factors> schedule, byA, byB;
};
template <auto FactorsFor>
OBJDIGEST_INLINE auto RotationsFor(const Sha1RotationPowers& powers) {
  return Rotations<decltype(FactorsFor(1.0))>{RotationFor<FactorsFor>(powers.schedule),
                                              RotationFor<FactorsFor>(powers.byA),
                                              RotationFor<FactorsFor>(powers.byB)};
}

// The builds, each as its word operations in lanes: Add, AddFour, FromBytes, Check
// (which throws for lanes that are no byte values), ToWord, RotationsFor(powers) (the
// lane form's factors of the compression's rotations, from their powers of two),
// RotateLeft(x, r) by the Rotation r, and RotateBy5And30(x, by5, by30, r), which gives
// WordRotateLeft(x, 5) and WordRotateLeft(x, 30) from one U. Each build spells out its
// rotations with its own instruction set, so that its double vectors never pass
// through a function compiled without it. A policy type reads better here than free
// function templates: the target attribute goes on each function, and one struct hands
// the compression a build's operations, each with its attribute, as one template
// argument.
struct LanesSse2 {
  static WordLanes Add(WordLanes x, WordLanes y) {
    return LanesAdd<CarriesSse2, PendingSse2>(x, y);
  }
  static WordLanes AddFour(WordLanes w, WordLanes x, WordLanes y, WordLanes z) {
    return LanesAddFour<CarriesSse2, PendingSse2>(w, x, y, z);
  }
  static WordLanes FromBytes(const std::uint8_t* bytes) { return LanesFromBytesSse2(bytes); }
  static void Check(WordLanes lanes) { CheckLanesSse2(lanes); }
  static Word32 ToWord(WordLanes lanes) { return LanesToWord(lanes); }
  static Rotations<PairFactors> RotationsFor(const Sha1RotationPowers& p) {
    return objdigest::RotationsFor<PairFactorsFor>(p);
  }
  static WordLanes RotateLeft(WordLanes x, const Rotation<PairFactors>& r) {
    return SpreadRotateLeft<SpreadByteLanesSse2>(SpreadNumberSse2(x), r);
  }
  static void RotateBy5And30(WordLanes x, WordLanes& by5, WordLanes& by30,
                             const Rotations<PairFactors>& r) {
    const __m128d u = SpreadNumberSse2(x);
    by5 = SpreadRotateLeft<SpreadByteLanesSse2>(u, r.byA);
    by30 = SpreadRotateLeft<SpreadByteLanesSse2>(u, r.byB);
  }
};

struct LanesSse41 {
  OBJDIGEST_SSE41 static WordLanes Add(WordLanes x, WordLanes y) {
    return LanesAdd<CarriesSse41, PendingSse41>(x, y);
  }
  OBJDIGEST_SSE41 static WordLanes AddFour(WordLanes w, WordLanes x, WordLanes y, WordLanes z) {
    return LanesAddFour<CarriesSse41, PendingSse41>(w, x, y, z);
  }
  OBJDIGEST_SSE41 static WordLanes FromBytes(const std::uint8_t* bytes) {
    return LanesFromBytesSse41(bytes);
  }
  OBJDIGEST_SSE41 static void Check(WordLanes lanes) { CheckLanesSse41(lanes); }
  OBJDIGEST_SSE41 static Word32 ToWord(WordLanes lanes) { return LanesToWordSse41(lanes); }
  OBJDIGEST_SSE41 static Rotations<PairFactors> RotationsFor(const Sha1RotationPowers& p) {
    return objdigest::RotationsFor<PairFactorsFor>(p);
  }
  OBJDIGEST_SSE41 static WordLanes RotateLeft(WordLanes x, const Rotation<PairFactors>& r) {
    return SpreadRotateLeft<SpreadByteLanesSse41>(SpreadNumberSse2(x), r);
  }
  OBJDIGEST_SSE41 static void RotateBy5And30(WordLanes x, WordLanes& by5, WordLanes& by30,
                                             const Rotations<PairFactors>& r) {
    const __m128d u = SpreadNumberSse2(x);
    by5 = SpreadRotateLeft<SpreadByteLanesSse41>(u, r.byA);
    by30 = SpreadRotateLeft<SpreadByteLanesSse41>(u, r.byB);
  }
};

// The AVX2 build: the SSE4.1 build's additions, loads and checks, and its rotations
// in four-lane vectors.
struct LanesAvx2 : LanesSse41 {
  OBJDIGEST_AVX2 static Rotations<QuadFactors> RotationsFor(const Sha1RotationPowers& p) {
    return objdigest::RotationsFor<QuadFactorsFor>(p);
  }
  OBJDIGEST_AVX2 static WordLanes RotateLeft(WordLanes x, const Rotation<QuadFactors>& r) {
    return SpreadRotateLeft<SpreadByteLanesAvx2>(SpreadNumberAvx2(x), r);
  }
  OBJDIGEST_AVX2 static void RotateBy5And30(WordLanes x, WordLanes& by5, WordLanes& by30,
                                            const Rotations<QuadFactors>& r) {
    const __m256d u = SpreadNumberAvx2(x);
    by5 = SpreadRotateLeft<SpreadByteLanesAvx2>(u, r.byA);
    by30 = SpreadRotateLeft<SpreadByteLanesAvx2>(u, r.byB);
  }
};

// LanesRound: one round of CompressBlocksLanes; G is the round's group of 20, which
// chooses the round function and the constant, and t the round. bBy30 is
// WordRotateLeft(b, 30), computed in the round before, where b was a.
template <std::size_t G, class Build, class Rotations>
OBJDIGEST_INLINE void LanesRound(std::size_t t, ScheduleLanes& w, WordLanes& a, WordLanes& b,
                                 WordLanes& bBy30, WordLanes& c, WordLanes& d, WordLanes& e,
                                 WordLanes k, const Rotations& r) {
  const WordLanes partial = Build::AddFour(LanesRoundFunction<G>(b, c, d), e, w[t], k);
  WordLanes aBy5, aBy30;
  Build::RotateBy5And30(a, aBy5, aBy30, r);
  WordLanes rotations = LanesOr(aBy5, aBy30);
  if (t + kSha1BlockWords < kSha1ScheduleWords) {
    // W[t + 16] from W[t + 13], W[t + 8], W[t + 2] and W[t], as the schedule has it.
    const WordLanes next = Build::RotateLeft(
        LanesXor(LanesXor(LanesXor(w[t + 13], w[t + 8]), w[t + 2]), w[t]), r.schedule);
    rotations = LanesOr(rotations, next);
    w[t + kSha1BlockWords] = next;
  }
  Build::Check(rotations);
  e = d;
  d = c;
  c = bBy30;
  bBy30 = aBy30;
  b = a;
  a = Build::Add(partial, aBy5);
}

template <std::size_t G, class Build, class Rotations>
OBJDIGEST_INLINE void LanesGroup(ScheduleLanes& w, WordLanes& a, WordLanes& b, WordLanes& bBy30,
                                 WordLanes& c, WordLanes& d, WordLanes& e,
                                 const Sha1RoundConstants& k, const Rotations& r) {
  const WordLanes constant = Build::FromBytes(k[G].data());
  for (std::size_t i = 0; i < std::size_t{kSha1RoundsPerFunction}; ++i) {
    LanesRound<G, Build>(G * std::size_t{kSha1RoundsPerFunction} + i, w, a, b, bBy30, c, d, e,
                         constant, r);
  }
}

// CompressBlocksLanes: the compression of CompressBlocksPortable with the words in
// lanes and exact rearrangements that shorten its critical path:
// - W[t + 16] is computed in round t, from words that earlier rounds have computed
//   (the same values as the schedule computed first);
// - the rounds run as their four groups of 20, so that each group's round function
//   and constant are fixed when it is compiled;
// - temp adds WordRotateLeft(a, 5) last, and sums the other terms as
//   f + ((e + W[t]) + K), in lanes and carried once (LanesAddFour): addition modulo
//   2^32 is associative and commutative, so that the terms that do not depend on a
//   are summed while a is still being computed, and only f waits for the round
//   before;
// - WordRotateLeft(b, 30) is computed one round early, together with
//   WordRotateLeft(a, 5) from the same a, whose value both take.
template <class Build>
OBJDIGEST_INLINE void CompressBlocksLanes(const std::uint8_t* blocks, std::size_t count,
                                          Sha1ChainingValues& h, const Sha1RoundConstants& k,
                                          const Sha1RotationPowers& powers) {
  const auto r = Build::RotationsFor(powers);
  ScheduleLanes w;
  WordLanes chain[kSha1ChainWords];
  for (std::size_t j = 0; j < kSha1ChainWords; ++j) chain[j] = Build::FromBytes(h[j].data());
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* block = blocks + i * kSha1BlockBytes;
    for (std::size_t t = 0; t < kSha1BlockWords; ++t)
      w[t] = Build::FromBytes(block + kWordBytes * t);
    WordLanes a = chain[0], b = chain[1], c = chain[2], d = chain[3], e = chain[4];
    WordLanes bBy30 = Build::RotateLeft(b, r.byB);
    Build::Check(bBy30);
    LanesGroup<0, Build>(w, a, b, bBy30, c, d, e, k, r);
    LanesGroup<1, Build>(w, a, b, bBy30, c, d, e, k, r);
    LanesGroup<2, Build>(w, a, b, bBy30, c, d, e, k, r);
    LanesGroup<3, Build>(w, a, b, bBy30, c, d, e, k, r);
    chain[0] = Build::Add(chain[0], a);
    chain[1] = Build::Add(chain[1], b);
    chain[2] = Build::Add(chain[2], c);
    chain[3] = Build::Add(chain[3], d);
    chain[4] = Build::Add(chain[4], e);
  }
  for (std::size_t j = 0; j < kSha1ChainWords; ++j) h[j] = LanesToWord(chain[j]);
}

// RotateWordsLanes: WordRotateLeft(words[i], n) for each word, as Build's compression
// computes it: RotationsFor(powers) once, RotateLeft(x, r.schedule) for the schedule,
// RotateBy5And30(x, by5, by30, r) for the round, then Check and ToWord. The entry that
// calls it is compiled for the build's instruction set and inlines it.
template <class Build>
OBJDIGEST_INLINE void RotateWordsLanes(const Word32* words, std::size_t count, std::int16_t n,
                                       const Sha1RotationPowers& powers, Word32* out) {
  const auto r = Build::RotationsFor(powers);
  for (std::size_t i = 0; i < count; ++i) {
    const WordLanes x = Build::FromBytes(words[i].data());
    WordLanes rotated = x;
    if (n == kSha1ScheduleRotation) {
      rotated = Build::RotateLeft(x, r.schedule);
    } else {
      WordLanes by5 = x, by30 = x;
      Build::RotateBy5And30(x, by5, by30, r);
      rotated = n == kSha1RoundRotationA ? by5 : by30;
    }
    Build::Check(rotated);
    out[i] = Build::ToWord(rotated);
  }
}

}  // namespace

// The entries, each compiled for its build's instruction set; Sha1Lanes.h declares
// them without the attribute, which a caller does not need.
OBJDIGEST_FLATTEN void CompressBlocksSse2(const std::uint8_t* blocks, std::size_t count,
                                          Sha1ChainingValues& h, const Sha1RoundConstants& k,
                                          const Sha1RotationPowers& powers) {
  CompressBlocksLanes<LanesSse2>(blocks, count, h, k, powers);
}
OBJDIGEST_SSE41 OBJDIGEST_FLATTEN void CompressBlocksSse41(const std::uint8_t* blocks,
                                                           std::size_t count, Sha1ChainingValues& h,
                                                           const Sha1RoundConstants& k,
                                                           const Sha1RotationPowers& powers) {
  CompressBlocksLanes<LanesSse41>(blocks, count, h, k, powers);
}
OBJDIGEST_AVX2 OBJDIGEST_FLATTEN void CompressBlocksAvx2(const std::uint8_t* blocks,
                                                         std::size_t count, Sha1ChainingValues& h,
                                                         const Sha1RoundConstants& k,
                                                         const Sha1RotationPowers& powers) {
  CompressBlocksLanes<LanesAvx2>(blocks, count, h, k, powers);
}

Word32 LanesNumberToWordSse2(double p) {
  return LanesToWord(SpreadByteLanesSse2(_mm_set1_pd(p), PairFactorsFor(1.0)));
}
OBJDIGEST_SSE41 Word32 LanesNumberToWordSse41(double p) {
  return LanesToWordSse41(SpreadByteLanesSse41(_mm_set1_pd(p), PairFactorsFor(1.0)));
}
OBJDIGEST_AVX2 Word32 LanesNumberToWordAvx2(double p) {
  return LanesToWordSse41(SpreadByteLanesAvx2(_mm256_set1_pd(p), QuadFactorsFor(1.0)));
}

Word32 LanesWordAddFourSse2(const Word32& w, const Word32& x, const Word32& y, const Word32& z) {
  return LanesToWord(
      LanesSse2::AddFour(LanesSse2::FromBytes(w.data()), LanesSse2::FromBytes(x.data()),
                         LanesSse2::FromBytes(y.data()), LanesSse2::FromBytes(z.data())));
}
OBJDIGEST_SSE41 Word32 LanesWordAddFourSse41(const Word32& w, const Word32& x, const Word32& y,
                                             const Word32& z) {
  return LanesToWordSse41(
      LanesSse41::AddFour(LanesSse41::FromBytes(w.data()), LanesSse41::FromBytes(x.data()),
                          LanesSse41::FromBytes(y.data()), LanesSse41::FromBytes(z.data())));
}

Word32 LanesWordAddSse2(const Word32& x, const Word32& y) {
  return LanesToWord(
      LanesSse2::Add(LanesSse2::FromBytes(x.data()), LanesSse2::FromBytes(y.data())));
}
OBJDIGEST_SSE41 Word32 LanesWordAddSse41(const Word32& x, const Word32& y) {
  return LanesToWordSse41(
      LanesSse41::Add(LanesSse41::FromBytes(x.data()), LanesSse41::FromBytes(y.data())));
}

OBJDIGEST_FLATTEN void LanesWordRotateLeftSse2(const Word32* words, std::size_t count,
                                               std::int16_t n, const Sha1RotationPowers& powers,
                                               Word32* out) {
  RotateWordsLanes<LanesSse2>(words, count, n, powers, out);
}
OBJDIGEST_SSE41 OBJDIGEST_FLATTEN void LanesWordRotateLeftSse41(const Word32* words,
                                                                std::size_t count, std::int16_t n,
                                                                const Sha1RotationPowers& powers,
                                                                Word32* out) {
  RotateWordsLanes<LanesSse41>(words, count, n, powers, out);
}
OBJDIGEST_AVX2 OBJDIGEST_FLATTEN void LanesWordRotateLeftAvx2(const Word32* words,
                                                              std::size_t count, std::int16_t n,
                                                              const Sha1RotationPowers& powers,
                                                              Word32* out) {
  RotateWordsLanes<LanesAvx2>(words, count, n, powers, out);
}

}  // namespace objdigest
