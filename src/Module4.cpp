// SPDX-License-Identifier: MIT
#include "Module4.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "HexDigits.h"
#include "Sha1Dispatch.h"

namespace objdigest {

// A digest with the portable build's compression is carried between calls in a
// Sha1Digest, which the library keeps in its caller's objdigest_hasher.
static_assert(FitsSha1DigestRoom<Sha1Digest>, "a digest in progress fits objdigest_hasher");

namespace {

// HexTextValue: hexadecimal text, either case, read as a number.
double HexTextValue(std::string_view text) {
  double value = 0.0;
  for (const char c : text) value = value * 16.0 + HexDigitValue(c);
  return value;
}
constexpr std::size_t kLengthBytes = 8;  // the message length in bits, big-endian
constexpr std::uint8_t kPadMarker = 0x80;

// LoadBlockWords: W[0] to W[15] from the block's 64 bytes, four to a word, byte 0 of
// each word first (FIPS 180-4 reads words big-endian).
OBJDIGEST_INLINE void LoadBlockWords(const std::uint8_t* block,
                                     std::array<Word32, kSha1ScheduleWords>& w) {
  for (std::size_t t = 0; t < kSha1BlockWords; ++t) {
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
  std::array<Word32, kSha1ScheduleWords> w;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* block = blocks + i * kSha1BlockBytes;
    LoadBlockWords(block, w);
    for (std::size_t t = kSha1BlockWords; t < kSha1ScheduleWords; ++t) {
      w[t] = WordRotateLeft(WordXor(WordXor(WordXor(w[t - 3], w[t - 8]), w[t - 14]), w[t - 16]),
                            kSha1ScheduleRotation);
    }
    Word32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (std::int16_t t = 0; t < static_cast<std::int16_t>(kSha1ScheduleWords); ++t) {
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

// CompressBlocks: the compression with the portable build here, or with a lane build
// through the dispatch.
void CompressBlocks(const std::uint8_t* blocks, std::size_t count, Sha1ChainingValues& h,
                    const Sha1RoundConstants& k, Sha1Build build) {
  if (build == Sha1Build::kPortable) {
    CompressBlocksPortable(blocks, count, h, k);
  } else {
    LaneCompressBlocks(build, blocks, count, h, k);
  }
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
    const std::size_t taken = std::min(count, kSha1BlockBytes - digest.pendingBytes);
    std::memcpy(digest.pending.data() + digest.pendingBytes, bytes, taken);
    digest.pendingBytes += taken;
    bytes += taken;
    count -= taken;
    if (digest.pendingBytes < kSha1BlockBytes) return;
    CompressBlocks(digest.pending.data(), 1, digest.h, digest.k, digest.build);
    digest.pendingBytes = 0;
  }
  // Whole blocks are digested where they lie; only the tail is kept.
  const std::size_t whole = count / kSha1BlockBytes;
  CompressBlocks(bytes, whole, digest.h, digest.k, digest.build);
  const std::size_t rest = count % kSha1BlockBytes;
  if (rest > 0) std::memcpy(digest.pending.data(), bytes + whole * kSha1BlockBytes, rest);
  digest.pendingBytes = rest;
}

std::string Sha1Finish(Sha1Digest& digest) {
  // The tail goes into one or two blocks that receive the padding: the 0x80 marker,
  // zeros, and the length in bits as eight big-endian bytes, so that the padded
  // length is a multiple of 64.
  const std::size_t rest = digest.pendingBytes;
  std::array<std::uint8_t, 2 * kSha1BlockBytes> tail{};
  const std::size_t tailBlocks = rest + 1 + kLengthBytes <= kSha1BlockBytes ? 1 : 2;
  const std::size_t tailBytes = tailBlocks * kSha1BlockBytes;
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

std::string Sha1Hex(const ByteString& message) { return Sha1HexWith(message, FastestSha1Build()); }

Word32 NumberToWordWith(double p, Sha1Build build) {
  if (!Sha1BuildRuns(build)) throw std::invalid_argument("this processor lacks that SHA-1 build");
  return build == Sha1Build::kPortable ? NumberToWord(p) : LaneNumberToWord(build, p);
}

void WordRotateLeftWith(const Word32* words, std::size_t count, std::int16_t n, Sha1Build build,
                        Word32* out) {
  if (!Sha1BuildRuns(build)) throw std::invalid_argument("this processor lacks that SHA-1 build");
  if (n != kSha1ScheduleRotation && n != kSha1RoundRotationA && n != kSha1RoundRotationB) {
    throw std::invalid_argument("a rotation count that the compression does not use");
  }
  if (build == Sha1Build::kPortable) {
    RotateWordsPortable(words, count, n, out);
  } else {
    LaneRotateWords(build, words, count, n, out);
  }
}

}  // namespace objdigest
