// SPDX-License-Identifier: MIT
#include "Module4.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <stdexcept>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "HexDigits.h"

namespace {

constexpr std::size_t kBlockBytes = kSha1BlockBytes;
constexpr std::size_t kLengthBytes = 8;  // the message length in bits, big-endian
constexpr std::size_t kScheduleWords = 80;
constexpr std::size_t kChainWords = 5;
constexpr std::size_t kWordsPerBlock = kBlockBytes / kWordBytes;
constexpr std::uint8_t kPadMarker = 0x80;
// Each of the four round functions, and its constant, serves 20 rounds.
constexpr std::int16_t kRoundsPerFunction = 20;

// Rotation counts of the schedule and of the round (FIPS 180-4, 6.1.2).
constexpr std::int16_t kScheduleRotation = 1;
constexpr std::int16_t kRoundRotationA = 5;
constexpr std::int16_t kRoundRotationB = 30;

using ChainingValues = decltype(Sha1Digest::h);
using RoundConstants = decltype(Sha1Digest::k);
static_assert(std::tuple_size_v<ChainingValues> == kChainWords);

// Each build of the compression inlines every call, however deep, so that the word
// operations are compiled into it for its instruction set.
#if defined(__GNUC__)
#define OBJDIGEST_FLATTEN __attribute__((flatten))
#else
#define OBJDIGEST_FLATTEN
#endif

// LoadBlockWords: W[0] to W[15] from the block's 64 bytes, four to a word, byte 0 of
// each word first (FIPS 180-4 reads words big-endian).
OBJDIGEST_INLINE void LoadBlockWords(const std::uint8_t* block,
                                     std::array<Word32, kScheduleWords>& w) {
  for (std::size_t t = 0; t < kWordsPerBlock; ++t) {
    w[t] = {block[4 * t], block[4 * t + 1], block[4 * t + 2], block[4 * t + 3]};
  }
}

// AddToChain: H0 to H4 plus the working words a to e, each with WordAdd.
OBJDIGEST_INLINE void AddToChain(ChainingValues& h, const Word32& a, const Word32& b,
                                 const Word32& c, const Word32& d, const Word32& e) {
  h[0] = WordAdd(h[0], a);
  h[1] = WordAdd(h[1], b);
  h[2] = WordAdd(h[2], c);
  h[3] = WordAdd(h[3], d);
  h[4] = WordAdd(h[4], e);
}

// CompressBlocksPortable: the SHA-1 compression over `count` consecutive 64-byte
// blocks, with the word operations as written and in the order written: the schedule
// W first, reused for every block, then the 80 rounds. It is the build of every
// processor without a faster one, and the reference of the others.
OBJDIGEST_FLATTEN void CompressBlocksPortable(const std::uint8_t* blocks, std::size_t count,
                                              ChainingValues& h, const RoundConstants& k) {
  std::array<Word32, kScheduleWords> w;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* block = blocks + i * kBlockBytes;
    LoadBlockWords(block, w);
    for (std::size_t t = kWordsPerBlock; t < kScheduleWords; ++t) {
      w[t] = WordRotateLeft(WordXor(WordXor(WordXor(w[t - 3], w[t - 8]), w[t - 14]), w[t - 16]),
                            kScheduleRotation);
    }
    Word32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (std::int16_t t = 0; t < static_cast<std::int16_t>(kScheduleWords); ++t) {
      const Word32 temp = WordAdd(
          WordAdd(
              WordAdd(WordAdd(WordRotateLeft(a, kRoundRotationA), RoundFunction(t, b, c, d)), e),
              w[static_cast<std::size_t>(t)]),
          k[static_cast<std::size_t>(t / kRoundsPerFunction)]);
      e = d;
      d = c;
      c = WordRotateLeft(b, kRoundRotationB);
      b = a;
      a = temp;
    }
    AddToChain(h, a, b, c, d, e);
  }
}

#if defined(__GNUC__) && defined(__x86_64__)
#define OBJDIGEST_SSE41 __attribute__((target("sse4.1")))
#define OBJDIGEST_AVX2 __attribute__((target("avx2,fma")))

// The lane form of NumberToWord, one lane per byte: byte i of the word is
//   floor(p / 2^(24 - 8i)) - 256 * floor(p / 2^(32 - 8i)),
// which equals floor(NumberMod(p, 2^(32 - 8i)) / 2^(24 - 8i)) for every p >= 0 (the
// only values the digest passes) and gives NaN for NaN and infinity. Each quotient
// by a power of two is the product with its exact inverse, each floor is exact, and
// the difference of the two integers is exact. The results are the four bytes as
// int32 lanes 0 to 3; a lane that is no byte value is caught by LanesToWord. The
// factors: kInner[i] = 2^-(24 - 8i), kOuter[i] = 2^-(32 - 8i). The lanes are those of
// p * scale, for a power of two `scale`; the factors absorb it, exactly, so that the
// product p * scale is never waited for.
#define OBJDIGEST_LANE_FACTORS                                         \
  static constexpr double kInner[4] = {0x1p-24, 0x1p-16, 0x1p-8, 1.0}; \
  static constexpr double kOuter[4] = {0x1p-32, 0x1p-24, 0x1p-16, 0x1p-8}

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

// ByteLanesInPairs: the lane form in two-lane vectors, bytes 0 and 1 in one and 2 and 3
// in the other, with Floor for the rounding toward minus infinity, for p * scale
// with p in both lanes of `spread`.
template <auto Floor>
OBJDIGEST_INLINE __m128i ByteLanesInPairs(__m128d spread, double scale) {
  OBJDIGEST_LANE_FACTORS;
  const __m128d scaled = _mm_set1_pd(scale), weight = _mm_set1_pd(256.0);
  const __m128d inner01 = _mm_mul_pd(scaled, _mm_loadu_pd(kInner));
  const __m128d inner23 = _mm_mul_pd(scaled, _mm_loadu_pd(kInner + 2));
  const __m128d outer01 = _mm_mul_pd(scaled, _mm_loadu_pd(kOuter));
  const __m128d outer23 = _mm_mul_pd(scaled, _mm_loadu_pd(kOuter + 2));
  const __m128d byte01 = _mm_sub_pd(Floor(_mm_mul_pd(spread, inner01)),
                                    _mm_mul_pd(weight, Floor(_mm_mul_pd(spread, outer01))));
  const __m128d byte23 = _mm_sub_pd(Floor(_mm_mul_pd(spread, inner23)),
                                    _mm_mul_pd(weight, Floor(_mm_mul_pd(spread, outer23))));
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

// LanesToWordSse41: LanesToWord with SSE4.1's test and SSSE3's byte shuffle, which
// take fewer steps.
OBJDIGEST_SSE41 inline Word32 LanesToWordSse41(__m128i lanes) {
  if (!_mm_testz_si128(lanes, _mm_set1_epi32(~0xFF))) {
    throw std::overflow_error("overflow in word arithmetic");
  }
  // The low byte of each lane, lanes 0 to 3 in order.
  const __m128i bytes = _mm_shuffle_epi8(
      lanes, _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  const int packed = _mm_cvtsi128_si32(bytes);
  Word32 word;
  std::memcpy(word.data(), &packed, kWordBytes);  // lane 0 is the lowest address: byte 0
  return word;
}

// The x86-64 builds keep the working words, the schedule and the chaining values in
// SSE registers as WordLanes: int32 lane i holds byte i of the word, 0 to 255, so that
// the lane form's bytes are used where they are converted, and a word's bytes go to
// the double conversion without being packed and unpacked. The byte operations act
// on each lane alone; a lane's upper 24 bits stay zero throughout.
using WordLanes = __m128i;
// ScheduleLanes: W[0] to W[79] as WordLanes.
using ScheduleLanes = WordLanes[kScheduleWords];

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

// LanesAdd: WordAdd. Each lane takes x.bi + y.bi; then, in passes, every lane keeps
// its sum modulo 256 and passes its carry, sum div 256, to the lane of the next more
// significant byte (byte 3 to 2, 2 to 1, 1 to 0; the carry out of byte 0 is dropped),
// so that a carry crosses one byte per pass. The passes go on while byte 1 or 2
// holds 256, a carry still on its way (byte 3 takes no carry, and byte 0's carry is
// dropped by its final modulo): the result is the rippled sum, byte for byte. Most
// sums need one pass. A lane's sum is below 512, so its carry is bit 8. Carries
// moves each lane's carry to the lane before; Pending tells whether byte 1 or 2
// holds 256.
template <auto Carries, auto Pending>
OBJDIGEST_INLINE WordLanes LanesAdd(WordLanes x, WordLanes y) {
  const __m128i byteMask = _mm_set1_epi32(0xFF);
  __m128i sum = _mm_add_epi32(x, y);
  do {
    sum = _mm_add_epi32(_mm_and_si128(sum, byteMask), Carries(sum));
  } while (Pending(sum));
  return _mm_and_si128(sum, byteMask);
}

// PendingCarryBits: bit 8 of bytes 1 and 2, where a carry still on its way shows.
inline __m128i PendingCarryBits() { return _mm_setr_epi32(0, 0x100, 0x100, 0); }

// With SSE2 alone: each lane's bits 8 and up, one lane down; and a comparison.
inline __m128i CarriesSse2(__m128i sum) { return _mm_srli_si128(_mm_srli_epi32(sum, 8), 4); }
inline bool PendingSse2(__m128i sum) {
  const __m128i pending = _mm_and_si128(sum, PendingCarryBits());
  return _mm_movemask_epi8(_mm_cmpeq_epi32(pending, _mm_setzero_si128())) != 0xFFFF;
}
// With SSSE3's byte shuffle, which moves each lane's second byte, its carry, to the
// low byte of the lane before; and SSE4.1's test.
OBJDIGEST_SSE41 inline __m128i CarriesSse41(__m128i sum) {
  return _mm_shuffle_epi8(
      sum, _mm_setr_epi8(5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1, -1, -1, -1, -1));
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

// SpreadByteLanes: the lane form for p * scale with p in every lane of `spread`.
inline __m128i SpreadByteLanesSse2(const __m128d& spread, double scale) {
  return ByteLanesInPairs<FloorSse2>(spread, scale);
}
OBJDIGEST_SSE41 inline __m128i SpreadByteLanesSse41(const __m128d& spread, double scale) {
  return ByteLanesInPairs<FloorSse41>(spread, scale);
}
// In one four-lane vector. The fused multiply-add only joins an exact product (an
// integer times 256) to the subtraction, so it rounds exactly as the separate
// operations do.
OBJDIGEST_AVX2 inline __m128i SpreadByteLanesAvx2(const __m256d& spread, double scale) {
  OBJDIGEST_LANE_FACTORS;
  const __m256d scaled = _mm256_set1_pd(scale);
  const __m256d inner = _mm256_mul_pd(scaled, _mm256_loadu_pd(kInner));
  const __m256d outer = _mm256_mul_pd(scaled, _mm256_loadu_pd(kOuter));
  return _mm256_cvttpd_epi32(_mm256_fnmadd_pd(_mm256_floor_pd(_mm256_mul_pd(spread, outer)),
                                              _mm256_set1_pd(256.0),
                                              _mm256_floor_pd(_mm256_mul_pd(spread, inner))));
}

// SpreadRotateLeft: WordRotateLeft(x, n) for U = WordToNumber(x) as a SpreadNumber
// gives it: the lanes of U * 2^n and of U / 2^(32 - n), ORed byte by byte, to be
// checked with the round's other rotations.
template <auto SpreadByteLanes, class Spread>
OBJDIGEST_INLINE WordLanes SpreadRotateLeft(const Spread& spread, std::int16_t n) {
  return LanesOr(SpreadByteLanes(spread, std::pow(2.0, n)),
                 SpreadByteLanes(spread, 1.0 / std::pow(2.0, kWordBits - n)));
}

// The builds, each as its word operations in lanes: Add, FromBytes, Check (which
// throws for lanes that are no byte values), RotateLeft(x, n), and
// RotateBy5And30(x, by5, by30), which gives WordRotateLeft(x, 5) and
// WordRotateLeft(x, 30) from one U. Each build spells out its rotations with its own
// instruction set, so that its double vectors never pass through a function compiled
// without it.
struct LanesSse2 {
  static WordLanes Add(WordLanes x, WordLanes y) {
    return LanesAdd<CarriesSse2, PendingSse2>(x, y);
  }
  static WordLanes FromBytes(const std::uint8_t* bytes) { return LanesFromBytesSse2(bytes); }
  static void Check(WordLanes lanes) { CheckLanesSse2(lanes); }
  static WordLanes RotateLeft(WordLanes x, std::int16_t n) {
    return SpreadRotateLeft<SpreadByteLanesSse2>(SpreadNumberSse2(x), n);
  }
  static void RotateBy5And30(WordLanes x, WordLanes& by5, WordLanes& by30) {
    const __m128d u = SpreadNumberSse2(x);
    by5 = SpreadRotateLeft<SpreadByteLanesSse2>(u, kRoundRotationA);
    by30 = SpreadRotateLeft<SpreadByteLanesSse2>(u, kRoundRotationB);
  }
};

struct LanesSse41 {
  OBJDIGEST_SSE41 static WordLanes Add(WordLanes x, WordLanes y) {
    return LanesAdd<CarriesSse41, PendingSse41>(x, y);
  }
  OBJDIGEST_SSE41 static WordLanes FromBytes(const std::uint8_t* bytes) {
    return LanesFromBytesSse41(bytes);
  }
  OBJDIGEST_SSE41 static void Check(WordLanes lanes) { CheckLanesSse41(lanes); }
  OBJDIGEST_SSE41 static WordLanes RotateLeft(WordLanes x, std::int16_t n) {
    return SpreadRotateLeft<SpreadByteLanesSse41>(SpreadNumberSse2(x), n);
  }
  OBJDIGEST_SSE41 static void RotateBy5And30(WordLanes x, WordLanes& by5, WordLanes& by30) {
    const __m128d u = SpreadNumberSse2(x);
    by5 = SpreadRotateLeft<SpreadByteLanesSse41>(u, kRoundRotationA);
    by30 = SpreadRotateLeft<SpreadByteLanesSse41>(u, kRoundRotationB);
  }
};

// The AVX2 build: the SSE4.1 build's additions, loads and checks, and its rotations
// in four-lane vectors.
struct LanesAvx2 : LanesSse41 {
  OBJDIGEST_AVX2 static WordLanes RotateLeft(WordLanes x, std::int16_t n) {
    return SpreadRotateLeft<SpreadByteLanesAvx2>(SpreadNumberAvx2(x), n);
  }
  OBJDIGEST_AVX2 static void RotateBy5And30(WordLanes x, WordLanes& by5, WordLanes& by30) {
    const __m256d u = SpreadNumberAvx2(x);
    by5 = SpreadRotateLeft<SpreadByteLanesAvx2>(u, kRoundRotationA);
    by30 = SpreadRotateLeft<SpreadByteLanesAvx2>(u, kRoundRotationB);
  }
};

// LanesRound: one round of CompressBlocksLanes; G is the round's group of 20, which
// chooses the round function and the constant, and t the round. bBy30 is
// WordRotateLeft(b, 30), computed in the round before, where b was a.
template <std::size_t G, class Build>
OBJDIGEST_INLINE void LanesRound(std::size_t t, ScheduleLanes& w, WordLanes& a, WordLanes& b,
                                 WordLanes& bBy30, WordLanes& c, WordLanes& d, WordLanes& e,
                                 WordLanes k) {
  const WordLanes partial =
      Build::Add(LanesRoundFunction<G>(b, c, d), Build::Add(Build::Add(e, w[t]), k));
  WordLanes aBy5, aBy30;
  Build::RotateBy5And30(a, aBy5, aBy30);
  WordLanes rotations = LanesOr(aBy5, aBy30);
  if (t + kWordsPerBlock < kScheduleWords) {
    // W[t + 16] from W[t + 13], W[t + 8], W[t + 2] and W[t], as the schedule has it.
    const WordLanes next = Build::RotateLeft(
        LanesXor(LanesXor(LanesXor(w[t + 13], w[t + 8]), w[t + 2]), w[t]), kScheduleRotation);
    rotations = LanesOr(rotations, next);
    w[t + kWordsPerBlock] = next;
  }
  Build::Check(rotations);
  e = d;
  d = c;
  c = bBy30;
  bBy30 = aBy30;
  b = a;
  a = Build::Add(partial, aBy5);
}

template <std::size_t G, class Build>
OBJDIGEST_INLINE void LanesGroup(ScheduleLanes& w, WordLanes& a, WordLanes& b, WordLanes& bBy30,
                                 WordLanes& c, WordLanes& d, WordLanes& e,
                                 const RoundConstants& k) {
  const WordLanes constant = Build::FromBytes(k[G].data());
  for (std::size_t r = 0; r < kRoundsPerFunction; ++r) {
    LanesRound<G, Build>(G * kRoundsPerFunction + r, w, a, b, bBy30, c, d, e, constant);
  }
}

// CompressBlocksLanes: the compression of CompressBlocksPortable with the words in
// lanes and exact rearrangements that shorten its critical path:
// - W[t + 16] is computed in round t, from words that earlier rounds have computed
//   (the same values as the schedule computed first);
// - the rounds run as their four groups of 20, so that each group's round function
//   and constant are fixed when it is compiled;
// - temp adds WordRotateLeft(a, 5) last, and sums the other terms as
//   f + ((e + W[t]) + K): addition modulo 2^32 is associative and commutative, and
//   each step is still WordAdd, so that the terms that do not depend on a are summed
//   while a is still being computed, and only f waits for the round before;
// - WordRotateLeft(b, 30) is computed one round early, together with
//   WordRotateLeft(a, 5) from the same a, whose value both take.
template <class Build>
OBJDIGEST_INLINE void CompressBlocksLanes(const std::uint8_t* blocks, std::size_t count,
                                          ChainingValues& h, const RoundConstants& k) {
  ScheduleLanes w;
  WordLanes chain[kChainWords];
  for (std::size_t j = 0; j < kChainWords; ++j) chain[j] = Build::FromBytes(h[j].data());
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* block = blocks + i * kBlockBytes;
    for (std::size_t t = 0; t < kWordsPerBlock; ++t)
      w[t] = Build::FromBytes(block + kWordBytes * t);
    WordLanes a = chain[0], b = chain[1], c = chain[2], d = chain[3], e = chain[4];
    WordLanes bBy30 = Build::RotateLeft(b, kRoundRotationB);
    Build::Check(bBy30);
    LanesGroup<0, Build>(w, a, b, bBy30, c, d, e, k);
    LanesGroup<1, Build>(w, a, b, bBy30, c, d, e, k);
    LanesGroup<2, Build>(w, a, b, bBy30, c, d, e, k);
    LanesGroup<3, Build>(w, a, b, bBy30, c, d, e, k);
    chain[0] = Build::Add(chain[0], a);
    chain[1] = Build::Add(chain[1], b);
    chain[2] = Build::Add(chain[2], c);
    chain[3] = Build::Add(chain[3], d);
    chain[4] = Build::Add(chain[4], e);
  }
  for (std::size_t j = 0; j < kChainWords; ++j) h[j] = LanesToWord(chain[j]);
}

OBJDIGEST_FLATTEN void CompressBlocksSse2(const std::uint8_t* blocks, std::size_t count,
                                          ChainingValues& h, const RoundConstants& k) {
  CompressBlocksLanes<LanesSse2>(blocks, count, h, k);
}

OBJDIGEST_SSE41 OBJDIGEST_FLATTEN void CompressBlocksSse41(const std::uint8_t* blocks,
                                                           std::size_t count, ChainingValues& h,
                                                           const RoundConstants& k) {
  CompressBlocksLanes<LanesSse41>(blocks, count, h, k);
}

OBJDIGEST_AVX2 OBJDIGEST_FLATTEN void CompressBlocksAvx2(const std::uint8_t* blocks,
                                                         std::size_t count, ChainingValues& h,
                                                         const RoundConstants& k) {
  CompressBlocksLanes<LanesAvx2>(blocks, count, h, k);
}

OBJDIGEST_SSE41 Word32 NumberToWordSse41(double p) {
  return LanesToWordSse41(SpreadByteLanesSse41(_mm_set1_pd(p), 1.0));
}
OBJDIGEST_AVX2 Word32 NumberToWordAvx2(double p) {
  return LanesToWordSse41(SpreadByteLanesAvx2(_mm256_set1_pd(p), 1.0));
}

bool Runs(Sha1Build build) {
  switch (build) {
    case Sha1Build::kPortable:
    case Sha1Build::kSse2:
      return true;
    case Sha1Build::kSse41:
      return __builtin_cpu_supports("sse4.1");
    case Sha1Build::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }
  return false;
}
#else
// Only the portable build exists here.
bool Runs(Sha1Build build) {
  switch (build) {
    case Sha1Build::kPortable:
      return true;
    case Sha1Build::kSse2:
    case Sha1Build::kSse41:
    case Sha1Build::kAvx2:
      return false;
  }
  return false;
}
#endif

// NotHere: for a build that this target does not have, which Sha1Begin and
// NumberToWordWith refuse before any of it is reached.
[[noreturn]] void NotHere() {
  throw std::logic_error("a SHA-1 build that this target does not have");
}

void CompressBlocks(const std::uint8_t* blocks, std::size_t count, ChainingValues& h,
                    const RoundConstants& k, Sha1Build build) {
  switch (build) {
    case Sha1Build::kPortable:
      return CompressBlocksPortable(blocks, count, h, k);
#if defined(__GNUC__) && defined(__x86_64__)
    case Sha1Build::kSse2:
      return CompressBlocksSse2(blocks, count, h, k);
    case Sha1Build::kSse41:
      return CompressBlocksSse41(blocks, count, h, k);
    case Sha1Build::kAvx2:
      return CompressBlocksAvx2(blocks, count, h, k);
#else
    case Sha1Build::kSse2:
    case Sha1Build::kSse41:
    case Sha1Build::kAvx2:
      NotHere();
#endif
  }
  NotHere();
}

}  // namespace

Sha1Digest Sha1Begin(Sha1Build build) {
  if (!Sha1BuildRuns(build)) throw std::invalid_argument("this processor lacks that SHA-1 build");
  // The constants are kept as the texts FIPS 180-4 prints and converted for every
  // message.
  return Sha1Digest{build,
                    {HexToWord("67452301"), HexToWord("EFCDAB89"), HexToWord("98BADCFE"),
                     HexToWord("10325476"), HexToWord("C3D2E1F0")},
                    {HexToWord("5A827999"), HexToWord("6ED9EBA1"), HexToWord("8F1BBCDC"),
                     HexToWord("CA62C1D6")},
                    {},
                    0,
                    0};
}

void Sha1Add(Sha1Digest& digest, const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return;  // bytes may then be null
  digest.length += count;
  if (digest.pendingBytes > 0) {
    const std::size_t taken = std::min(count, kBlockBytes - digest.pendingBytes);
    std::memcpy(digest.pending.data() + digest.pendingBytes, bytes, taken);
    digest.pendingBytes += taken;
    bytes += taken;
    count -= taken;
    if (digest.pendingBytes < kBlockBytes) return;
    CompressBlocks(digest.pending.data(), 1, digest.h, digest.k, digest.build);
    digest.pendingBytes = 0;
  }
  // Whole blocks are digested where they lie; only the tail is kept.
  const std::size_t whole = count / kBlockBytes;
  CompressBlocks(bytes, whole, digest.h, digest.k, digest.build);
  const std::size_t rest = count % kBlockBytes;
  if (rest > 0) std::memcpy(digest.pending.data(), bytes + whole * kBlockBytes, rest);
  digest.pendingBytes = rest;
}

std::string Sha1Finish(Sha1Digest& digest) {
  // The tail goes into one or two blocks that receive the padding: the 0x80 marker,
  // zeros, and the length in bits as eight big-endian bytes, so that the padded
  // length is a multiple of 64.
  const std::size_t rest = digest.pendingBytes;
  std::array<std::uint8_t, 2 * kBlockBytes> tail{};
  const std::size_t tailBlocks = rest + 1 + kLengthBytes <= kBlockBytes ? 1 : 2;
  const std::size_t tailBytes = tailBlocks * kBlockBytes;
  std::memcpy(tail.data(), digest.pending.data(), rest);
  tail[rest] = kPadMarker;
  // Modulo 2^64, as FIPS 180-4 counts the length.
  const std::uint64_t bits = digest.length * 8u;
  for (std::size_t i = 0; i < kLengthBytes; ++i) {
    tail[tailBytes - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  CompressBlocks(tail.data(), tailBlocks, digest.h, digest.k, digest.build);
  digest.pendingBytes = 0;

  std::string hex;
  hex.reserve(kSha1HexChars);
  for (const Word32& word : digest.h) hex += WordToHex(word);
  return hex;
}

std::string Sha1HexWith(const ByteString& message, Sha1Build build) {
  Sha1Digest digest = Sha1Begin(build);
  Sha1Add(digest, message.data(), message.size());
  return Sha1Finish(digest);
}

Word32 HexToWord(std::string_view text) {
  double value = 0.0;
  for (const char c : text) value = value * 16.0 + HexDigitValue(c);
  return NumberToWord(value);
}

std::string WordToHex(const Word32& x) {
  std::string hex;
  hex.reserve(2 * kWordBytes);
  for (const std::uint8_t byte : x) {
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 0x0F];
  }
  return hex;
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
  }
  return "unknown";
}

bool Sha1BuildRuns(Sha1Build build) { return Runs(build); }

Sha1Build FastestSha1Build() {
  for (const Sha1Build build : {Sha1Build::kAvx2, Sha1Build::kSse41, Sha1Build::kSse2}) {
    if (Runs(build)) return build;
  }
  return Sha1Build::kPortable;
}

std::string Sha1Hex(const ByteString& message) { return Sha1HexWith(message, FastestSha1Build()); }

Word32 NumberToWordWith(double p, Sha1Build build) {
  if (!Runs(build)) throw std::invalid_argument("this processor lacks that SHA-1 build");
  switch (build) {
    case Sha1Build::kPortable:
      return NumberToWord(p);
#if defined(__GNUC__) && defined(__x86_64__)
    case Sha1Build::kSse2:
      return LanesToWord(SpreadByteLanesSse2(_mm_set1_pd(p), 1.0));
    case Sha1Build::kSse41:
      return NumberToWordSse41(p);
    case Sha1Build::kAvx2:
      return NumberToWordAvx2(p);
#else
    case Sha1Build::kSse2:
    case Sha1Build::kSse41:
    case Sha1Build::kAvx2:
      NotHere();
#endif
  }
  NotHere();
}
