// SPDX-License-Identifier: MIT
#include "Module4.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "HexDigits.h"

namespace {

constexpr std::size_t kBlockBytes = 64;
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

using ChainingValues = std::array<Word32, kChainWords>;
using RoundConstants = std::array<Word32, 4>;

// CompressBlocksWith: runs the SHA-1 compression over `count` consecutive 64-byte
// blocks, rotating with Rotate. The schedule W is reused for every block. Inlined into
// each of the builds below (flatten inlines every call, however deep), so that the word
// operations are compiled for that build's instruction set.
template <auto Rotate>
void CompressBlocksWith(const std::uint8_t* blocks, std::size_t count, ChainingValues& h,
                        const RoundConstants& k) {
  std::array<Word32, kScheduleWords> w;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* block = blocks + i * kBlockBytes;
    for (std::size_t t = 0; t < kWordsPerBlock; ++t) {
      w[t] = {block[4 * t], block[4 * t + 1], block[4 * t + 2], block[4 * t + 3]};
    }
    for (std::size_t t = kWordsPerBlock; t < kScheduleWords; ++t) {
      w[t] = Rotate(WordXor(WordXor(WordXor(w[t - 3], w[t - 8]), w[t - 14]), w[t - 16]),
                    kScheduleRotation);
    }
    Word32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (std::int16_t t = 0; t < static_cast<std::int16_t>(kScheduleWords); ++t) {
      const Word32 temp = WordAdd(
          WordAdd(WordAdd(WordAdd(Rotate(a, kRoundRotationA), RoundFunction(t, b, c, d)), e),
                  w[static_cast<std::size_t>(t)]),
          k[static_cast<std::size_t>(t / kRoundsPerFunction)]);
      e = d;
      d = c;
      c = Rotate(b, kRoundRotationB);
      b = a;
      a = temp;
    }
    h[0] = WordAdd(h[0], a);
    h[1] = WordAdd(h[1], b);
    h[2] = WordAdd(h[2], c);
    h[3] = WordAdd(h[3], d);
    h[4] = WordAdd(h[4], e);
  }
}

#if defined(__GNUC__) && defined(__x86_64__)
#define OBJDIGEST_AVX2 __attribute__((target("avx2,fma")))
#define OBJDIGEST_FLATTEN __attribute__((flatten))

// NumberToLanesAvx2: NumberToWord before the conversion to bytes, four byte lanes at
// a time: lane i holds byte i, floor(NumberMod(p, 2^(32 - 8i)) / 2^(24 - 8i)), from the
// same exact operations as the scalar code (the product with 2^-k is the quotient by
// 2^k, and the fused multiply-add only joins an exact product to a subtraction).
OBJDIGEST_AVX2 inline __m256d NumberToLanesAvx2(double p) {
  const __m256d modulus = _mm256_setr_pd(4294967296.0, 16777216.0, 65536.0, 256.0);
  const __m256d inverseModulus =
      _mm256_setr_pd(1.0 / 4294967296.0, 1.0 / 16777216.0, 1.0 / 65536.0, 1.0 / 256.0);
  const __m256d inverseWeight = _mm256_setr_pd(1.0 / 16777216.0, 1.0 / 65536.0, 1.0 / 256.0, 1.0);
  const __m256d spread = _mm256_set1_pd(p);
  __m256d r =
      _mm256_fnmadd_pd(_mm256_floor_pd(_mm256_mul_pd(spread, inverseModulus)), modulus, spread);
  r = _mm256_add_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_LT_OQ), modulus));
  return _mm256_floor_pd(_mm256_mul_pd(r, inverseWeight));
}

// LanesToWordAvx2: the word whose bytes 0 to 3 are the low bytes of lanes 0 to 3. The
// lanes hold integers, so each converts exactly when it is a byte value; any other
// value, NaN included, converts to a number outside 0 to 255 (0x80000000 when out of
// the int32 range), which sets a bit above the low byte of its lane: an overflow.
OBJDIGEST_AVX2 inline Word32 LanesToWordAvx2(__m128i lanes) {
  if (!_mm_testz_si128(lanes, _mm_set1_epi32(~0xFF))) {
    throw std::overflow_error("overflow in word arithmetic");
  }
  const __m128i bytes = _mm_shuffle_epi8(
      lanes, _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  Word32 word;
  _mm_storeu_si32(word.data(), bytes);
  return word;
}

// NumberToWordAvx2Lanes: NumberToWord, with the reductions in byte lanes.
OBJDIGEST_AVX2 Word32 NumberToWordAvx2Lanes(double p) {
  return LanesToWordAvx2(_mm256_cvttpd_epi32(NumberToLanesAvx2(p)));
}

// WordRotateLeftAvx2: WordRotateLeft with both reductions done in byte lanes. The
// lanes of the two words are ORed byte by byte, as WordOr does, and checked together.
OBJDIGEST_AVX2 inline Word32 WordRotateLeftAvx2(const Word32& x, const std::int16_t& n) {
  const double u = WordToNumber(x);
  const __m256d high = NumberToLanesAvx2(u * std::pow(2.0, n));
  const __m256d low = NumberToLanesAvx2(u / std::pow(2.0, kWordBits - n));
  return LanesToWordAvx2(_mm_or_si128(_mm256_cvttpd_epi32(high), _mm256_cvttpd_epi32(low)));
}

// The compression built for AVX2 with FMA; the baseline build runs on any x86-64.
OBJDIGEST_AVX2 OBJDIGEST_FLATTEN void CompressBlocksAvx2(const std::uint8_t* blocks,
                                                         std::size_t count, ChainingValues& h,
                                                         const RoundConstants& k) {
  CompressBlocksWith<WordRotateLeftAvx2>(blocks, count, h, k);
}

OBJDIGEST_FLATTEN void CompressBlocksBaseline(const std::uint8_t* blocks, std::size_t count,
                                              ChainingValues& h, const RoundConstants& k) {
  CompressBlocksWith<WordRotateLeft>(blocks, count, h, k);
}

bool RunsAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

void CompressBlocks(const std::uint8_t* blocks, std::size_t count, ChainingValues& h,
                    const RoundConstants& k, Sha1Build build) {
  if (build == Sha1Build::kAvx2) {
    CompressBlocksAvx2(blocks, count, h, k);
  } else {
    CompressBlocksBaseline(blocks, count, h, k);
  }
}
#else
bool RunsAvx2() { return false; }

void CompressBlocks(const std::uint8_t* blocks, std::size_t count, ChainingValues& h,
                    const RoundConstants& k, Sha1Build /*build*/) {
  CompressBlocksWith<WordRotateLeft>(blocks, count, h, k);
}
#endif

}  // namespace

std::string Sha1HexWith(const ByteString& message, Sha1Build build) {
  if (!Sha1BuildRuns(build)) throw std::invalid_argument("this processor lacks that SHA-1 build");
  // The constants are kept as the texts FIPS 180-4 prints and converted on every call.
  const RoundConstants k = {HexToWord("5A827999"), HexToWord("6ED9EBA1"), HexToWord("8F1BBCDC"),
                            HexToWord("CA62C1D6")};
  ChainingValues h = {HexToWord("67452301"), HexToWord("EFCDAB89"), HexToWord("98BADCFE"),
                      HexToWord("10325476"), HexToWord("C3D2E1F0")};

  // Whole blocks are digested where they lie; only the tail is copied, into one or
  // two blocks that receive the padding: the 0x80 marker, zeros, and the length in
  // bits as eight big-endian bytes, so that the padded length is a multiple of 64.
  const std::size_t length = message.size();
  const std::size_t whole = length / kBlockBytes;
  CompressBlocks(message.data(), whole, h, k, build);

  const std::size_t rest = length % kBlockBytes;
  std::array<std::uint8_t, 2 * kBlockBytes> tail{};
  const std::size_t tailBlocks = rest + 1 + kLengthBytes <= kBlockBytes ? 1 : 2;
  const std::size_t tailBytes = tailBlocks * kBlockBytes;
  for (std::size_t i = 0; i < rest; ++i) tail[i] = message[whole * kBlockBytes + i];
  tail[rest] = kPadMarker;
  const std::uint64_t bits = static_cast<std::uint64_t>(length) * 8u;
  for (std::size_t i = 0; i < kLengthBytes; ++i) {
    tail[tailBytes - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  CompressBlocks(tail.data(), tailBlocks, h, k, build);

  std::string hex;
  hex.reserve(kSha1HexChars);
  for (const Word32& word : h) hex += WordToHex(word);
  return hex;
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
  return build == Sha1Build::kAvx2 ? "avx2" : "portable";
}

bool Sha1BuildRuns(Sha1Build build) { return build == Sha1Build::kPortable || RunsAvx2(); }

Sha1Build FastestSha1Build() { return RunsAvx2() ? Sha1Build::kAvx2 : Sha1Build::kPortable; }

std::string Sha1Hex(const ByteString& message) {
  return Sha1HexWith(message, FastestSha1Build());
}

#if defined(__GNUC__) && defined(__x86_64__)
Word32 NumberToWordAvx2(double p) {
  if (!RunsAvx2()) throw std::invalid_argument("this processor lacks AVX2");
  return NumberToWordAvx2Lanes(p);
}
#endif
