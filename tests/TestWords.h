// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_TESTS_TESTWORDS_H_
#define OBJDIGEST_TESTS_TESTWORDS_H_

#include <array>
#include <cstdint>
#include <vector>

#include "Sha1Compression.h"

// Words as the tests write them: native 32-bit numbers, and the patterns of bytes
// that the lane additions' carries are tried over.

namespace testsupport {

// ToWord: a native number's word, its most significant byte first.
inline objdigest::Word32 ToWord(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// CarryPatternWords: the 256 words whose bytes are each one of 0x00, 0x01, 0x80 and
// 0xFF. Summed in pairs (or more), each byte keeps no carry, passes one on or makes
// one, with and without a carry coming in, in every combination over the four bytes.
inline std::vector<objdigest::Word32> CarryPatternWords() {
  constexpr std::array<std::uint8_t, 4> kBytes{0x00, 0x01, 0x80, 0xFF};
  std::vector<objdigest::Word32> words;
  for (const std::uint8_t b0 : kBytes) {
    for (const std::uint8_t b1 : kBytes) {
      for (const std::uint8_t b2 : kBytes) {
        for (const std::uint8_t b3 : kBytes) words.push_back({b0, b1, b2, b3});
      }
    }
  }
  return words;
}

}  // namespace testsupport

#endif  // OBJDIGEST_TESTS_TESTWORDS_H_
