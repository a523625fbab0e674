// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_TESTS_REFERENCEDIGEST_H_
#define OBJDIGEST_TESTS_REFERENCEDIGEST_H_

// A second, conventional SHA-1 (FIPS 180-4: native 32-bit words, shifts and adds)
// and base64 (RFC 4648: bit shifts), written independently of the tool's byte-quad
// design. It is the tests' oracle on targets without libcrypto (Windows); where
// libcrypto exists, a test holds this one against it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace reference {

// Both functions work on a whole input in memory, return a new value and share no state. Sha1 pads
// a copy of the message to whole 64-byte blocks, folds the blocks in order into five chaining
// words, and writes those out high byte first. Base64 turns three bytes at a time into four
// characters, and an empty input gives an empty string.
inline std::array<std::uint8_t, 20> Sha1(const std::vector<std::uint8_t>& message) {
  // n must lie between 1 and 31, since a shift by 32 is undefined; the calls here pass 1, 5 and
  // 30.
  const auto rotl = [](std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
  std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::vector<std::uint8_t> padded = message;
  // The zeros after this byte leave room for the eight length bytes: a 55-byte message needs none
  // and fills one block, a 56-byte one needs 63 and fills two.
  padded.push_back(0x80);
  while (padded.size() % 64 != 56) padded.push_back(0);
  const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
  for (int i = 7; i >= 0; --i) padded.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  for (std::size_t block = 0; block < padded.size(); block += 64) {
    std::uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
      const std::uint8_t* p = &padded[block + 4 * static_cast<std::size_t>(t)];
      w[t] = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
             std::uint32_t{p[3]};
    }
    for (int t = 16; t < 80; ++t) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; ++t) {
      std::uint32_t f, k;
      if (t < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (t < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (t < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      // Taken before the shifts below, which run from e back to a so that each word is copied
      // before it is overwritten.
      const std::uint32_t temp = rotl(a, 5) + f + e + k + w[t];
      e = d;
      d = c;
      c = rotl(b, 30);
      b = a;
      a = temp;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
  }
  std::array<std::uint8_t, 20> digest;
  for (std::size_t i = 0; i < 20; ++i) {
    // Byte 5, for example, is h[1] >> 16, the second highest of its word.
    digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  }
  return digest;
}

inline std::string Base64(const std::uint8_t* data, std::size_t size) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < size; i += 3) {
    const std::size_t left = size - i;
    // Absent bytes count as zero and are never read: the single byte 0x4D gives 0x4D0000, hence
    // "TQ==".
    const std::uint32_t group = std::uint32_t{data[i]} << 16 |
                                (left > 1 ? std::uint32_t{data[i + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{data[i + 2]} : 0);
    text += kAlphabet[group >> 18];
    text += kAlphabet[(group >> 12) & 63];
    text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

}  // namespace reference

#endif  // OBJDIGEST_TESTS_REFERENCEDIGEST_H_
