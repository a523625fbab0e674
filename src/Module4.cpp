// SPDX-License-Identifier: MIT
#include "Module4.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "HexDigits.h"
#if defined(OBJDIGEST_SHA1_ADVSIMD)
#include "Sha1LanesAdvSimd.h"
#endif
#if defined(OBJDIGEST_SHA1_LANES)
#include "ProcessorFeatures.h"
#include "Sha1Lanes.h"
#endif

namespace objdigest {

// A digest with the portable build's compression is carried between calls in a
// Sha1Digest, which the library keeps in its caller's objdigest_hasher.
static_assert(FitsSha1DigestRoom<Sha1Digest>, "a digest in progress fits objdigest_hasher");

namespace {

constexpr std::size_t kBlockBytes = kSha1BlockBytes;

// HexTextValue: hexadecimal text, either case, read as a number.
double HexTextValue(std::string_view text) {
  double value = 0.0;
  for (const char c : text) value = value * 16.0 + HexDigitValue(c);
  return value;
}
constexpr std::size_t kLengthBytes = 8;  // the message length in bits, big-endian
constexpr std::size_t kScheduleWords = kSha1ScheduleWords;
constexpr std::size_t kWordsPerBlock = kSha1BlockWords;
constexpr std::uint8_t kPadMarker = 0x80;

// The portable compression inlines every call, however deep, so that the word
// operations fold together.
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
OBJDIGEST_INLINE void AddToChain(Sha1ChainingValues& h, const Word32& a, const Word32& b,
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
                                              Sha1ChainingValues& h, const Sha1RoundConstants& k) {
  std::array<Word32, kScheduleWords> w;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* block = blocks + i * kBlockBytes;
    LoadBlockWords(block, w);
    for (std::size_t t = kWordsPerBlock; t < kScheduleWords; ++t) {
      w[t] = WordRotateLeft(WordXor(WordXor(WordXor(w[t - 3], w[t - 8]), w[t - 14]), w[t - 16]),
                            kSha1ScheduleRotation);
    }
    Word32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (std::int16_t t = 0; t < static_cast<std::int16_t>(kScheduleWords); ++t) {
      const Word32 temp = WordAdd(WordAdd(WordAdd(WordAdd(WordRotateLeft(a, kSha1RoundRotationA),
                                                          RoundFunction(t, b, c, d)),
                                                  e),
                                          w[static_cast<std::size_t>(t)]),
                                  k[static_cast<std::size_t>(t / kSha1RoundsPerFunction)]);
      e = d;
      d = c;
      c = WordRotateLeft(b, kSha1RoundRotationB);
      b = a;
      a = temp;
    }
    AddToChain(h, a, b, c, d, e);
  }
}

// RotateWordsPortable: WordRotateLeft over the words, each count a constant where it
// is used, as in the portable compression.
OBJDIGEST_FLATTEN void RotateWordsPortable(const Word32* words, std::size_t count, std::int16_t n,
                                           Word32* out) {
  for (std::size_t i = 0; i < count; ++i) {
    if (n == kSha1ScheduleRotation) {
      out[i] = WordRotateLeft(words[i], kSha1ScheduleRotation);
    } else if (n == kSha1RoundRotationA) {
      out[i] = WordRotateLeft(words[i], kSha1RoundRotationA);
    } else {
      out[i] = WordRotateLeft(words[i], kSha1RoundRotationB);
    }
  }
}

// ThrowBuildNotCompiledHere: for a build that this target does not have, which
// Sha1Begin and the hooks refuse before any of it is reached.
[[noreturn]] void ThrowBuildNotCompiledHere() {
  throw std::logic_error("a SHA-1 build that this target does not have");
}

// Sha1BuildKernels: a build's compression and the operations that its tests reach,
// each in that build's own instructions.
struct Sha1BuildKernels {
  void (*compressBlocks)(const std::uint8_t* blocks, std::size_t count, Sha1ChainingValues& h,
                         const Sha1RoundConstants& k);
  Word32 (*numberToWord)(double p);
  void (*rotateWords)(const Word32* words, std::size_t count, std::int16_t n, Word32* out);
};

// KernelsOf: the build's kernels, or a logic_error for a build that this target does
// not have.
const Sha1BuildKernels& KernelsOf(Sha1Build build) {
  static constexpr Sha1BuildKernels kPortable{
      CompressBlocksPortable, [](double p) { return NumberToWord(p); }, RotateWordsPortable};
#if defined(OBJDIGEST_SHA1_LANES)
  static constexpr Sha1BuildKernels kSse2{CompressBlocksSse2, LanesNumberToWordSse2,
                                          LanesWordRotateLeftSse2};
  static constexpr Sha1BuildKernels kSse41{CompressBlocksSse41, LanesNumberToWordSse41,
                                           LanesWordRotateLeftSse41};
  static constexpr Sha1BuildKernels kAvx2{CompressBlocksAvx2, LanesNumberToWordAvx2,
                                          LanesWordRotateLeftAvx2};
#endif
#if defined(OBJDIGEST_SHA1_ADVSIMD)
  static constexpr Sha1BuildKernels kAdvSimd{CompressBlocksAdvSimd, LanesNumberToWordAdvSimd,
                                             LanesWordRotateLeftAdvSimd};
#endif
  switch (build) {
    case Sha1Build::kPortable:
      return kPortable;
#if defined(OBJDIGEST_SHA1_LANES)
    case Sha1Build::kSse2:
      return kSse2;
    case Sha1Build::kSse41:
      return kSse41;
    case Sha1Build::kAvx2:
      return kAvx2;
#else
    case Sha1Build::kSse2:
    case Sha1Build::kSse41:
    case Sha1Build::kAvx2:
      break;
#endif
    case Sha1Build::kAdvSimd:
#if defined(OBJDIGEST_SHA1_ADVSIMD)
      return kAdvSimd;
#else
      break;
#endif
  }
  ThrowBuildNotCompiledHere();
}

void CompressBlocks(const std::uint8_t* blocks, std::size_t count, Sha1ChainingValues& h,
                    const Sha1RoundConstants& k, Sha1Build build) {
  KernelsOf(build).compressBlocks(blocks, count, h, k);
}

}  // namespace

Sha1Digest Sha1Begin(Sha1Build build) {
  if (!Sha1BuildRuns(build)) throw std::invalid_argument("this processor lacks that SHA-1 build");
  // The constants are kept as the texts FIPS 180-4 prints and converted for every
  // message, each as HexToWord converts it but with the build's own NumberToWord,
  // which equals NumberToWord for every double and takes a few vector instructions
  // where the portable one takes eight floors.
  const auto word = [build](std::string_view text) {
    return NumberToWordWith(HexTextValue(text), build);
  };
  return Sha1Digest{
      build,
      {word("67452301"), word("EFCDAB89"), word("98BADCFE"), word("10325476"), word("C3D2E1F0")},
      {word("5A827999"), word("6ED9EBA1"), word("8F1BBCDC"), word("CA62C1D6")},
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

Sha1RotationPowers PowersOfSha1Rotations() {
  const auto powers = [](std::int16_t n) {
    return Sha1RotationPower{std::pow(2.0, n), 1.0 / std::pow(2.0, kWordBits - n)};
  };
  return {powers(kSha1ScheduleRotation), powers(kSha1RoundRotationA), powers(kSha1RoundRotationB)};
}

Word32 HexToWord(std::string_view text) { return NumberToWord(HexTextValue(text)); }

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
    case Sha1Build::kAdvSimd:
      return "advsimd";
  }
  return "unknown";
}

// The x86 builds run as glibc's table or the compiler's runtime says (CMakeLists.txt
// links one reader); the AdvSIMD build runs on every AArch64 processor, since every
// ARMv8-A processor has AdvSIMD; elsewhere only the portable build exists.
bool Sha1BuildRuns(Sha1Build build) {
#if defined(OBJDIGEST_GLIBC_CPU_FEATURES)
  return Sha1BuildRunsByGlibcTable(build);
#elif defined(OBJDIGEST_SHA1_LANES)
  return Sha1BuildRunsByCompilerRuntime(build);
#elif defined(OBJDIGEST_SHA1_ADVSIMD)
  return build == Sha1Build::kPortable || build == Sha1Build::kAdvSimd;
#else
  return build == Sha1Build::kPortable;
#endif
}

Sha1Build FastestSha1Build() {
  for (const Sha1Build build :
       {Sha1Build::kAdvSimd, Sha1Build::kAvx2, Sha1Build::kSse41, Sha1Build::kSse2}) {
    if (Sha1BuildRuns(build)) return build;
  }
  return Sha1Build::kPortable;
}

std::string Sha1Hex(const ByteString& message) { return Sha1HexWith(message, FastestSha1Build()); }

Word32 NumberToWordWith(double p, Sha1Build build) {
  if (!Sha1BuildRuns(build)) throw std::invalid_argument("this processor lacks that SHA-1 build");
  return KernelsOf(build).numberToWord(p);
}

void WordRotateLeftWith(const Word32* words, std::size_t count, std::int16_t n, Sha1Build build,
                        Word32* out) {
  if (!Sha1BuildRuns(build)) throw std::invalid_argument("this processor lacks that SHA-1 build");
  if (n != kSha1ScheduleRotation && n != kSha1RoundRotationA && n != kSha1RoundRotationB) {
    throw std::invalid_argument("a rotation count that the compression does not use");
  }
  KernelsOf(build).rotateWords(words, count, n, out);
}

}  // namespace objdigest
