// SPDX-License-Identifier: MIT
// Pieces of the x86 lane builds, held against the word operations they stand for.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "Module4.h"
#include "Sha1BuildTest.h"
#include "Sha1Lanes.h"

using namespace objdigest;

namespace {

Word32 ToWord(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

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
  constexpr std::array<std::uint8_t, 4> kBytes{0x00, 0x01, 0x80, 0xFF};
  std::vector<Word32> words;
  for (const std::uint8_t b0 : kBytes) {
    for (const std::uint8_t b1 : kBytes) {
      for (const std::uint8_t b2 : kBytes) {
        for (const std::uint8_t b3 : kBytes) words.push_back({b0, b1, b2, b3});
      }
    }
  }
  for (const Word32& x : words) {
    for (const Word32& y : words) {
      ASSERT_EQ(LanesWordAdd(GetParam(), x, y), WordAdd(x, y));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachForm, LanesAddBuilds,
                         ::testing::Values(Sha1Build::kSse2, Sha1Build::kSse41),
                         testsupport::Sha1BuildTestName);

}  // namespace
