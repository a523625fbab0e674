// SPDX-License-Identifier: MIT
// objdigest's design written out procedure by procedure, as plainly as it reads and
// with no tuning: the yardstick that the tool's digest speed is measured against
// (built with -O2). Words are four bytes, rotation goes through doubles and powers,
// the constants are converted from their texts on every call, and the whole message
// is copied and padded before it is digested.
// usage: transcription DATA-FILE   (prints the SHA-1 digest in hexadecimal)

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Word32 = std::array<std::uint8_t, 4>;
using ByteString = std::vector<std::uint8_t>;

inline Word32 WordAnd(const Word32& x, const Word32& y) {
  Word32 r;
  for (int i = 0; i < 4; ++i) r[i] = static_cast<std::uint8_t>(x[i] & y[i]);
  return r;
}
inline Word32 WordOr(const Word32& x, const Word32& y) {
  Word32 r;
  for (int i = 0; i < 4; ++i) r[i] = static_cast<std::uint8_t>(x[i] | y[i]);
  return r;
}
inline Word32 WordXor(const Word32& x, const Word32& y) {
  Word32 r;
  for (int i = 0; i < 4; ++i) r[i] = static_cast<std::uint8_t>(x[i] ^ y[i]);
  return r;
}
inline Word32 WordNot(const Word32& x) {
  Word32 r;
  for (int i = 0; i < 4; ++i) r[i] = static_cast<std::uint8_t>(~x[i]);
  return r;
}
// Addition modulo 2^32. Byte 0 is the most significant, so the loop runs from byte 3 upwards in
// weight, and the carry out of byte 0 is dropped: FF FF FF FF plus 00 00 00 01 gives zero.
inline Word32 WordAdd(const Word32& x, const Word32& y) {
  Word32 r;
  int carry = 0;
  for (int i = 3; i >= 0; --i) {
    const int s = x[i] + y[i] + carry;
    r[i] = static_cast<std::uint8_t>(s % 256);
    carry = s / 256;
  }
  return r;
}
// A double has 53 bits of precision, so every 32-bit value is held exactly.
inline double WordToNumber(const Word32& x) {
  return x[0] * 16777216.0 + x[1] * 65536.0 + x[2] * 256.0 + x[3];
}
// The remainder by floor, in the range 0 to below q for the positive powers of two used here; a
// fraction in p is kept.
inline double NumberMod(double p, double q) {
  const double r = p - std::floor(p / q) * q;
  return r < 0 ? r + q : r;
}
inline std::uint8_t ByteOf(double v) {
  // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
  if (!(v >= 0 && v <= 255)) throw std::overflow_error("overflow");
  return static_cast<std::uint8_t>(v);
}
// Reduces p modulo 2^32 and drops any fraction. Each byte is cut out by a remainder and then a
// division: for 0x12345678, the third is 0x5678 / 256, floored to 0x56.
inline Word32 NumberToWord(double p) {
  return {ByteOf(std::floor(NumberMod(p, 4294967296.0) / 16777216.0)),
          ByteOf(std::floor(NumberMod(p, 16777216.0) / 65536.0)),
          ByteOf(std::floor(NumberMod(p, 65536.0) / 256.0)),
          ByteOf(std::floor(NumberMod(p, 256.0)))};
}
// The product moves the bits up and NumberToWord drops those past bit 31; the quotient brings
// these back at the bottom. For 0x80000001 and n = 1, the parts are 2 and 1, which join to 3.
// Powers of two only change the exponent, so nothing is rounded.
inline Word32 WordRotateLeft(const Word32& x, const std::int16_t& n) {
  const double u = WordToNumber(x);
  return WordOr(NumberToWord(u * std::pow(2.0, n)), NumberToWord(u / std::pow(2.0, 32 - n)));
}
inline Word32 HexToWord(const std::string& text) {
  return NumberToWord(static_cast<double>(std::stoul(text, nullptr, 16)));
}
inline std::string WordToHex(const Word32& x) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const std::uint8_t b : x) {
    hex += kDigits[b / 16];
    hex += kDigits[b % 16];
  }
  return hex;
}
// The first range takes c's bit where b has a 1 and d's where it has a 0; the third takes the
// majority of the three bits.
inline Word32 RoundFunction(std::int16_t t, const Word32& b, const Word32& c, const Word32& d) {
  if (t <= 19) return WordOr(WordAnd(b, c), WordAnd(WordNot(b), d));
  if (t <= 39) return WordXor(WordXor(b, c), d);
  if (t <= 59) return WordOr(WordOr(WordAnd(b, c), WordAnd(b, d)), WordAnd(c, d));
  return WordXor(WordXor(b, c), d);
}

std::string Sha1Hex(const ByteString& message) {
  const std::int64_t length = static_cast<std::int64_t>(message.size());
  ByteString padded = message;
  padded.push_back(0x80);
  // Starting from 128 keeps the left operand of the remainder positive. With the 0x80 byte and 8
  // length bytes, 55 bytes need no zeros and fill one block; 56 need 63 and fill two.
  const std::int64_t zeros = (128 - (length % 64) - 9) % 64;
  padded.insert(padded.end(), static_cast<std::size_t>(zeros), 0);
  const std::uint64_t bits = static_cast<std::uint64_t>(length) * 8;
  // The length in bits goes last, most significant byte first.
  for (int i = 7; i >= 0; --i) padded.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  const std::int32_t blocks = static_cast<std::int32_t>(padded.size() / 64);
  Word32 k[4] = {HexToWord("5A827999"), HexToWord("6ED9EBA1"), HexToWord("8F1BBCDC"),
                 HexToWord("CA62C1D6")};
  Word32 h0 = HexToWord("67452301"), h1 = HexToWord("EFCDAB89"), h2 = HexToWord("98BADCFE"),
         h3 = HexToWord("10325476"), h4 = HexToWord("C3D2E1F0");
  Word32 w[80];
  for (std::int32_t i = 0; i < blocks; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * 64;
    for (std::int16_t t = 0; t <= 15; ++t) {
      for (int j = 0; j < 4; ++j) w[t][j] = padded[at + 4 * t + j];
    }
    for (std::int16_t t = 16; t <= 79; ++t) {
      // Each word needs four earlier ones, so t must rise.
      w[t] = WordRotateLeft(WordXor(WordXor(WordXor(w[t - 3], w[t - 8]), w[t - 14]), w[t - 16]), 1);
    }
    Word32 a = h0, b = h1, c = h2, d = h3, e = h4;
    for (std::int16_t t = 0; t <= 79; ++t) {
      // Computed before the shifts below, since it needs the old values of all five variables.
      const Word32 temp = WordAdd(
          WordAdd(WordAdd(WordAdd(WordRotateLeft(a, 5), RoundFunction(t, b, c, d)), e), w[t]),
          k[t / 20]);
      // From e back to a, so that each variable is read before it is overwritten.
      e = d;
      d = c;
      c = WordRotateLeft(b, 30);
      b = a;
      a = temp;
    }
    h0 = WordAdd(h0, a);
    h1 = WordAdd(h1, b);
    h2 = WordAdd(h2, c);
    h3 = WordAdd(h3, d);
    h4 = WordAdd(h4, e);
  }
  return WordToHex(h0) + WordToHex(h1) + WordToHex(h2) + WordToHex(h3) + WordToHex(h4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  std::ifstream in(argv[1], std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const ByteString content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::puts(Sha1Hex(content).c_str());
  return 0;
}
