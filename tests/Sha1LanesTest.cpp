// SPDX-License-Identifier: MIT
// Pieces of the x86 lane builds, held against the word operations they stand for.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "Module4.h"
#include "Sha1BuildTest.h"
#include "Sha1Lanes.h"
#include "TestWords.h"

using namespace objdigest;

namespace {

using testsupport::ToWord;

// The two forms of LanesAdd: with SSE2 alone, and with SSE4.1 (the AVX2 build adds
// as the SSE4.1 build does).
using LanesAddBuilds = testsupport::Sha1BuildTest;

Word32 LanesWordAdd(Sha1Build build, const Word32& x, const Word32& y) {
  return build == Sha1Build::kSse2 ? LanesWordAddSse2(x, y) : LanesWordAddSse41(x, y);
}

// Sums whose carries take each number of passes, native 32-bit sums as the oracle.
TEST_P(LanesAddBuilds, RipplesCarriesAcrossEveryByte) {
  struct Case {
    std::uint32_t x, y;
  };
  constexpr std::array<Case, 9> kCases{{{0x00000000, 0x00000000},    // no carry
                                        {0x000000FF, 0x00000001},    // one, one byte
                                        {0x0000FFFF, 0x00000001},    // one, two bytes
                                        {0x00FFFFFF, 0x00000001},    // one, three bytes
                                        {0xFFFFFFFF, 0x00000001},    // one, out of byte 0
                                        {0x7FFFFFFF, 0x7FFFFFFF},    // one from each byte
                                        {0xFF00FF00, 0x01FF0100},    // two apart
                                        {0x12345678, 0xEDCBA988},    // every byte to 256
                                        {0xFFFFFFFF, 0xFFFFFFFF}}};  // every byte to 510
  for (const Case& c : kCases) {
    EXPECT_EQ(LanesWordAdd(GetParam(), ToWord(c.x), ToWord(c.y)),
              ToWord(static_cast<std::uint32_t>(c.x + c.y)))
        << std::hex << c.x << " + " << c.y;
  }
}

// With each byte of x and y one of 0x00, 0x01, 0x80 and 0xFF, each byte's sum keeps
// no carry (below 255), passes one on (255) or makes one (256 and up), with and
// without a carry coming in, in every combination over the four bytes.
TEST_P(LanesAddBuilds, EqualsWordAddOverEveryPatternOfCarries) {
  const std::vector<Word32> words = testsupport::CarryPatternWords();
  for (const Word32& x : words) {
    for (const Word32& y : words) {
      ASSERT_EQ(LanesWordAdd(GetParam(), x, y), WordAdd(x, y));
    }
  }
}

Word32 LanesWordAddFour(Sha1Build build, const Word32& w, const Word32& x, const Word32& y,
                        const Word32& z) {
  return build == Sha1Build::kSse2 ? LanesWordAddFourSse2(w, x, y, z)
                                   : LanesWordAddFourSse41(w, x, y, z);
}

// Four words summed in lanes and normalised once: lanes up to 4 * 255, carries of 0 to
// 3 from each byte, with native 32-bit sums as the oracle.
TEST_P(LanesAddBuilds, AddsFourWordsWithCarriesUpToThree) {
  struct Case {
    std::uint32_t w, x, y, z;
  };
  constexpr std::array<Case, 8> kCases{{
      {0x00000000, 0x00000000, 0x00000000, 0x00000000},  // no carry
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},  // every lane 1,020: carries of 3
      {0x0000FDFF, 0x000000FF, 0x000000FF, 0x00000003},  // 3 into byte 2, then 1 on
      {0x00FFFFFF, 0x00000001, 0x00000000, 0x00000000},  // one, three bytes
      {0x40404040, 0x40404040, 0x40404040, 0x40404040},  // every lane to 256
      {0x7FFF7FFF, 0x7FFF7FFF, 0x7FFF7FFF, 0x04030403},  // carries of 1 and 3 by turns
      {0xFFFEFDFC, 0x01020304, 0xFFFFFFFF, 0x00000001},  // past 2^33
      {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x5A827999},  // the constants
  }};
  for (const Case& c : kCases) {
    EXPECT_EQ(LanesWordAddFour(GetParam(), ToWord(c.w), ToWord(c.x), ToWord(c.y), ToWord(c.z)),
              ToWord(static_cast<std::uint32_t>(c.w + c.x + c.y + c.z)))
        << std::hex << c.w << " + " << c.x << " + " << c.y << " + " << c.z;
  }
}

// Over the words of bytes 0x00, 0x01, 0x80 and 0xFF, as x + y + x + y and x + x + x + y:
// each byte's lane from 0 to 1,020, with carries of 0 to 3 coming in.
TEST_P(LanesAddBuilds, AddsFourWordsAsWordAddOverPatternsOfCarries) {
  const std::vector<Word32> words = testsupport::CarryPatternWords();
  for (const Word32& x : words) {
    for (const Word32& y : words) {
      ASSERT_EQ(LanesWordAddFour(GetParam(), x, y, x, y), WordAdd(WordAdd(WordAdd(x, y), x), y));
      ASSERT_EQ(LanesWordAddFour(GetParam(), x, x, x, y), WordAdd(WordAdd(WordAdd(x, x), x), y));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachForm, LanesAddBuilds,
                         ::testing::Values(Sha1Build::kSse2, Sha1Build::kSse41),
                         testsupport::Sha1BuildTestName);

}  // namespace
