// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_MODULE4_H_
#define OBJDIGEST_MODULE4_H_

// SHA-1 (FIPS 180-4, RFC 3174) over words held as four separate bytes. The word
// operations work byte by byte, and rotation goes through exact double-precision
// arithmetic; no native 32-bit integer holds a word. The operations are defined
// here, inline, so that the digest loop can fold them together.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Attributes.h"
#include "ByteString.h"
#include "ExactDoubles.h"
#include "Sha1Compression.h"

namespace objdigest {

// A SHA-1 digest is 20 bytes; the program writes it as 40 hexadecimal digits, and
// each line of the result as 28 characters of base64: four for every three bytes or
// part of three, the last group padded with '='.
inline constexpr std::size_t kSha1DigestBytes = 20;
inline constexpr std::size_t kSha1HexChars = 40;
inline constexpr std::size_t kDigestLineChars = 28;
static_assert(kSha1HexChars == 2 * kSha1DigestBytes, "two hexadecimal digits a byte");
static_assert(kDigestLineChars == 4 * ((kSha1DigestBytes + 2) / 3),
              "four base64 characters for every three bytes or part of three");

// WordAnd, WordOr, WordXor, WordNot: bitwise, byte by byte.
OBJDIGEST_INLINE Word32 WordAnd(const Word32& x, const Word32& y) {
  return {static_cast<std::uint8_t>(x[0] & y[0]), static_cast<std::uint8_t>(x[1] & y[1]),
          static_cast<std::uint8_t>(x[2] & y[2]), static_cast<std::uint8_t>(x[3] & y[3])};
}
OBJDIGEST_INLINE Word32 WordOr(const Word32& x, const Word32& y) {
  return {static_cast<std::uint8_t>(x[0] | y[0]), static_cast<std::uint8_t>(x[1] | y[1]),
          static_cast<std::uint8_t>(x[2] | y[2]), static_cast<std::uint8_t>(x[3] | y[3])};
}
OBJDIGEST_INLINE Word32 WordXor(const Word32& x, const Word32& y) {
  return {static_cast<std::uint8_t>(x[0] ^ y[0]), static_cast<std::uint8_t>(x[1] ^ y[1]),
          static_cast<std::uint8_t>(x[2] ^ y[2]), static_cast<std::uint8_t>(x[3] ^ y[3])};
}
OBJDIGEST_INLINE Word32 WordNot(const Word32& x) {
  return {static_cast<std::uint8_t>(~x[0]), static_cast<std::uint8_t>(~x[1]),
          static_cast<std::uint8_t>(~x[2]), static_cast<std::uint8_t>(~x[3])};
}

// WordAdd: sum modulo 2^32; the carry ripples from byte 3 towards byte 0 and the
// carry out of byte 0 is dropped.
OBJDIGEST_INLINE Word32 WordAdd(const Word32& x, const Word32& y) {
  Word32 sum{};
  unsigned carry = 0;
  for (int i = kWordBytes - 1; i >= 0; --i) {
    const unsigned s =
        unsigned{x[static_cast<std::size_t>(i)]} + unsigned{y[static_cast<std::size_t>(i)]} + carry;
    sum[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(s & 0xFFu);
    carry = s >> 8;
  }
  return sum;
}

// WordToNumber: the word's value, b0 * 2^24 + b1 * 2^16 + b2 * 2^8 + b3.
OBJDIGEST_INLINE double WordToNumber(const Word32& x) {
  return static_cast<double>(x[0]) * 16777216.0 + static_cast<double>(x[1]) * 65536.0 +
         static_cast<double>(x[2]) * 256.0 + static_cast<double>(x[3]);
}

// FloorNumber: rounding toward minus infinity.
OBJDIGEST_INLINE double FloorNumber(double v) { return std::floor(v); }

// NumberMod: p - floor(p / q) * q, plus q when that is negative.
OBJDIGEST_INLINE double NumberMod(double p, double q) {
  const double r = p - FloorNumber(p / q) * q;
  return r < 0.0 ? r + q : r;
}

// InByteRange: whether v lies in 0 to 255 (false for NaN).
OBJDIGEST_INLINE bool InByteRange(double v) { return std::fabs(v - 127.5) <= 127.5; }

// NumberToWord: p modulo 2^32 as four bytes; fractions are dropped and negative
// numbers wrap to their value modulo 2^32. Every division is by a power of two, so
// each quotient, floor and product is exact. The four byte values are range-checked
// before they are converted, so that a value out of range is a failure, never a
// silent wrap.
OBJDIGEST_INLINE Word32 NumberToWord(double p) {
  const double b0 = FloorNumber(NumberMod(p, 4294967296.0) / 16777216.0);
  const double b1 = FloorNumber(NumberMod(p, 16777216.0) / 65536.0);
  const double b2 = FloorNumber(NumberMod(p, 65536.0) / 256.0);
  const double b3 = FloorNumber(NumberMod(p, 256.0));
  if (!(InByteRange(b0) && InByteRange(b1) && InByteRange(b2) && InByteRange(b3))) {
    throw std::overflow_error("overflow in word arithmetic");
  }
  return {static_cast<std::uint8_t>(b0), static_cast<std::uint8_t>(b1),
          static_cast<std::uint8_t>(b2), static_cast<std::uint8_t>(b3)};
}

// WordRotateLeft: rotation left by n bits, 0 <= n <= 32. The high part is U * 2^n
// and the low part U / 2^(32 - n), each reduced modulo 2^32. U < 2^32 and n <= 30 in
// every SHA-1 call, so U * 2^n stays below 2^62 and U / 2^(32 - n) is a dyadic
// fraction: every product, quotient and floor is exact in a double.
OBJDIGEST_INLINE Word32 WordRotateLeft(const Word32& x, const std::int16_t& n) {
  const double u = WordToNumber(x);
  const Word32 high = NumberToWord(u * std::pow(2.0, n));
  const Word32 low = NumberToWord(u / std::pow(2.0, kWordBits - n));
  return WordOr(high, low);
}

// HexToWord: hexadecimal text, either case, read as a number modulo 2^32. Not a
// validating parser: it is given only the digest's own constant texts.
Word32 HexToWord(std::string_view text);

// WordToHex: eight uppercase hexadecimal digits, byte 0 first.
std::string WordToHex(const Word32& x);

// RoundFunction: the SHA-1 round function for round index t, 0 to 79.
OBJDIGEST_INLINE Word32 RoundFunction(std::int16_t t, const Word32& b, const Word32& c,
                                      const Word32& d) {
  if (t <= 19) return WordOr(WordAnd(b, c), WordAnd(WordNot(b), d));
  if (t <= 39) return WordXor(WordXor(b, c), d);
  if (t <= 59) return WordOr(WordOr(WordAnd(b, c), WordAnd(b, d)), WordAnd(c, d));
  return WordXor(WordXor(b, c), d);
}

// Sha1Digest (Sha1Compression.h) holds a digest in progress between the calls.

// Sha1Begin: a digest of the empty message so far, computed with build, which must
// run here (else std::invalid_argument). The constants are converted from their
// texts here, once per message.
Sha1Digest Sha1Begin(Sha1Build build);

// Sha1Add: count more bytes of the message. Whole blocks go straight to the
// compression; only a block's incomplete tail is kept in the digest.
void Sha1Add(Sha1Digest& digest, const std::uint8_t* bytes, std::size_t count);

// Sha1Finish: the padding (the 0x80 marker, zeros, and the length in bits as eight
// big-endian bytes) and the digest as 40 uppercase hexadecimal digits. The digest
// is used up: begin a new one for another message.
std::string Sha1Finish(Sha1Digest& digest);

// Sha1Hex: the SHA-1 digest of message as 40 uppercase hexadecimal digits, computed
// with the fastest build of the compression that this processor runs.
std::string Sha1Hex(const ByteString& message);

// The hooks through which the tests and benchmarks reach each build (Sha1Dispatch.h
// names the builds and says which run here).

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

}  // namespace objdigest

#endif  // OBJDIGEST_MODULE4_H_
