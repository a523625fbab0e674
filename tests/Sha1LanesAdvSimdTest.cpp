// SPDX-License-Identifier: MIT
// The AArch64 lane build's sum of words, held against WordAdd: the compression sums a
// round's five terms lane by lane and passes the carries on once, and the chaining
// values' two terms likewise.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "Module4.h"
#include "Sha1LanesAdvSimd.h"
#include "TestWords.h"

using namespace objdigest;

namespace {

using testsupport::ToWord;

// Sums whose carries take each number of passes, native 32-bit sums as the oracle: a
// carry of up to 4 out of one byte, one that stops, and one that crosses every byte.
TEST(LanesWordSum, RipplesCarriesAcrossEveryByte) {
  struct Case {
    std::vector<std::uint32_t> terms;
  };
  const std::array<Case, 12> kCases{{
      {{0x00000000, 0x00000000}},                                      // no carry
      {{0x000000FF, 0x00000001}},                                      // one, one byte
      {{0x0000FFFF, 0x00000001}},                                      // one, two bytes
      {{0x00FFFFFF, 0x00000001}},                                      // one, three bytes
      {{0xFFFFFFFF, 0x00000001}},                                      // one, out of byte 0
      {{0x7FFFFFFF, 0x7FFFFFFF}},                                      // one from each byte
      {{0xFF00FF00, 0x01FF0100}},                                      // two apart
      {{0xFFFFFFFF, 0xFFFFFFFF}},                                      // every byte to 510
      {{0x00FFFCFF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF}},  // 4, then on to byte 0
      {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},  // every byte to 1275
      {{0x01020304, 0xFEFDFCFB, 0x00000001, 0x00000000, 0x00000000}},  // to 2^32 exactly
      {{0x12345678}},                                                  // one word
  }};
  for (const Case& c : kCases) {
    std::vector<Word32> words;
    std::uint32_t sum = 0;
    for (const std::uint32_t term : c.terms) {
      words.push_back(ToWord(term));
      sum += term;
    }
    EXPECT_EQ(LanesWordSumAdvSimd(words.data(), words.size()), ToWord(sum))
        << std::hex << c.terms.front() << " and " << c.terms.size() - 1 << " more";
  }
}

// With each byte of x and y one of 0x00, 0x01, 0x80 and 0xFF, each byte's sum keeps
// no carry (below 255), passes one on (255) or makes one (256 and up), with and
// without a carry coming in, in every combination over the four bytes.
TEST(LanesWordSum, EqualsWordAddOverEveryPatternOfCarries) {
  const std::vector<Word32> words = testsupport::CarryPatternWords();
  for (const Word32& x : words) {
    for (const Word32& y : words) {
      const std::array<Word32, 2> terms{x, y};
      ASSERT_EQ(LanesWordSumAdvSimd(terms.data(), terms.size()), WordAdd(x, y));
    }
  }
}

// Five terms as a round has them, their bytes drawn mostly from near 0 and near 255
// so that carries of 0 to 4 meet bytes that pass them on, against WordAdd's chain.
TEST(LanesWordSum, OfFiveTermsEqualsTheWordAddChain) {
  std::mt19937 generator(20);
  constexpr std::array<std::uint8_t, 6> kNearEdges{0x00, 0x01, 0x04, 0xFB, 0xFC, 0xFF};
  for (int i = 0; i < 50000; ++i) {
    std::array<Word32, 5> terms;
    for (Word32& term : terms) {
      for (std::uint8_t& byte : term) {
        const auto draw = static_cast<std::uint32_t>(generator());
        byte = draw % 4 == 0 ? static_cast<std::uint8_t>(draw >> 8)
                             : kNearEdges[(draw >> 8) % kNearEdges.size()];
      }
    }
    Word32 chain = terms[0];
    for (std::size_t j = 1; j < terms.size(); ++j) chain = WordAdd(chain, terms[j]);
    ASSERT_EQ(LanesWordSumAdvSimd(terms.data(), terms.size()), chain) << "draw " << i;
  }
}

}  // namespace
