// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Module4.h"
#include "Sha1BuildTest.h"
#include "TestWords.h"

using namespace objdigest;

namespace {

using testsupport::ToWord;

// Undoes ToWord, so that a Word32 can be compared with native arithmetic: w[0] is the most
// significant byte, and {0x12, 0x34, 0x56, 0x78} gives 0x12345678. Each byte is widened to an
// unsigned 32-bit number before its shift; a plain byte would promote to int, where 0x80 << 24
// reaches the sign bit.
std::uint32_t FromWord(const Word32& w) {
  return std::uint32_t{w[0]} << 24 | std::uint32_t{w[1]} << 16 | std::uint32_t{w[2]} << 8 |
         std::uint32_t{w[3]};
}

// Values where carries, sign bits and byte edges show, plus seeded random ones.
std::vector<std::uint32_t> SampleWords() {
  std::vector<std::uint32_t> words = {0x00000000, 0x00000001, 0x000000FF, 0x00000100,
                                      0x0000FFFF, 0x00FFFFFF, 0x7FFFFFFF, 0x80000000,
                                      0x80000001, 0xFFFFFFFE, 0xFFFFFFFF, 0xEFCDAB89};
  // The seed is fixed and the standard specifies mt19937's output, so each call gives the same 200
  // numbers and a failure can be repeated.
  std::mt19937 generator(20261222);
  for (int i = 0; i < 200; ++i) words.push_back(static_cast<std::uint32_t>(generator()));
  return words;
}

// Takes the samples in ordered pairs, each word with itself included: 212 words make 44,944 pairs.
TEST(WordOperations, MatchNativeIntegerArithmetic) {
  const std::vector<std::uint32_t> words = SampleWords();
  for (const std::uint32_t x : words) {
    for (const std::uint32_t y : words) {
      const Word32 wx = ToWord(x), wy = ToWord(y);
      ASSERT_EQ(FromWord(WordAnd(wx, wy)), x & y);
      ASSERT_EQ(FromWord(WordOr(wx, wy)), x | y);
      ASSERT_EQ(FromWord(WordXor(wx, wy)), x ^ y);
      // Unsigned addition wraps modulo 2^32, which is the result WordAdd has to reach byte by
      // byte.
      ASSERT_EQ(FromWord(WordAdd(wx, wy)), static_cast<std::uint32_t>(x + y)) << x << " + " << y;
    }
    ASSERT_EQ(FromWord(WordNot(ToWord(x))), ~x);
  }
}

TEST(WordAdd, CarriesRippleAndTheTopCarryIsDropped) {
  struct Case {
    std::uint32_t x, y, sum;
  };
  // The last case makes a carry in each byte: 0x78 + 0x88 is 0x100, then 0x56 + 0xA9 + 1, 0x34 +
  // 0xCB + 1 and 0x12 + 0xED + 1 are 0x100 again, so four zero bytes remain and the top carry is
  // lost.
  constexpr std::array<Case, 6> kCases{{{0xFFFFFFFF, 0x00000001, 0x00000000},
                                        {0x000000FF, 0x00000001, 0x00000100},
                                        {0x00FFFFFF, 0x00000001, 0x01000000},
                                        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE},
                                        {0x80000000, 0x80000000, 0x00000000},
                                        {0x12345678, 0xEDCBA988, 0x00000000}}};
  for (const Case& c : kCases) {
    EXPECT_EQ(FromWord(WordAdd(ToWord(c.x), ToWord(c.y))), c.sum) << std::hex << c.x << "+" << c.y;
  }
}

TEST(WordRotateLeft, MatchesTheIntegerFormulaForEveryCount) {
  for (const std::uint32_t x : SampleWords()) {
    // The count stops short of 0 and 32 because the formula below would then shift a 32-bit number
    // by 32, which is undefined.
    for (std::int16_t n = 1; n < 32; ++n) {
      const std::uint32_t expected = x << n | x >> (32 - n);
      ASSERT_EQ(FromWord(WordRotateLeft(ToWord(x), n)), expected) << std::hex << x << " by " << n;
    }
  }
}

TEST(NumberToWord, ReducesModulo2To32AndDropsFractions) {
  struct Case {
    double p;
    std::uint32_t word;
  };
  // Fractions go by rounding down, not towards zero: -0.5 becomes -1, whose word is 0xFFFFFFFF.
  // The last value is 2^62 - 2^30; 2^62 is a multiple of 2^32, so -2^30 is left, which is
  // 0xC0000000.
  const std::array<Case, 9> kCases{{{0.0, 0},
                                    {1.75, 1},
                                    {4294967295.0, 0xFFFFFFFF},
                                    {4294967296.0, 0},
                                    {4294967301.0, 5},
                                    {-1.0, 0xFFFFFFFF},
                                    {-0.5, 0xFFFFFFFF},
                                    {-4294967296.0, 0},
                                    {std::ldexp(0xFFFFFFFF, 30), 0xC0000000}}};
  for (const Case& c : kCases) {
    EXPECT_EQ(FromWord(NumberToWord(c.p)), c.word) << c.p;
  }
}

TEST(NumberToWord, ANumberWithNoByteValueIsAnOverflowFailure) {
  EXPECT_THROW(NumberToWord(std::numeric_limits<double>::quiet_NaN()), std::overflow_error);
  EXPECT_THROW(NumberToWord(std::numeric_limits<double>::infinity()), std::overflow_error);
}

TEST(NumberMod, ResultTakesTheSignOfTheDivisor) {
  struct Case {
    double p, q, r;
  };
  // -7 mod 4 is -7 - 4 * floor(-1.75) = -7 + 8 = 1, where std::fmod would give -3. These values
  // are all exact in a double, so comparing with == is sound.
  constexpr std::array<Case, 5> kCases{
      {{7.0, 4.0, 3.0}, {-7.0, 4.0, 1.0}, {-1.0, 256.0, 255.0}, {5.5, 2.0, 1.5}, {8.0, 4.0, 0.0}}};
  for (const Case& c : kCases) EXPECT_EQ(NumberMod(c.p, c.q), c.r) << c.p << " mod " << c.q;
}

TEST(HexWords, ConvertBothWays) {
  // The fixed words pin the byte order and the upper-case digits. The round trip below could not:
  // it would also pass if both conversions reversed the bytes.
  EXPECT_EQ(HexToWord("EFCDAB89"), (Word32{0xEF, 0xCD, 0xAB, 0x89}));
  EXPECT_EQ(HexToWord("98BADCFE"), (Word32{0x98, 0xBA, 0xDC, 0xFE}));
  EXPECT_EQ(HexToWord("00000001"), (Word32{0x00, 0x00, 0x00, 0x01}));
  EXPECT_EQ(WordToHex(Word32{0x0A, 0x00, 0xFF, 0x10}), "0A00FF10");
  for (const std::uint32_t x : SampleWords()) {
    ASSERT_EQ(FromWord(HexToWord(WordToHex(ToWord(x)))), x);
  }
}

TEST(RoundFunction, SwitchesFunctionAtRounds20And40And60) {
  const auto choose = [](std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return (b & c) | (~b & d);
  };
  const auto parity = [](std::uint32_t b, std::uint32_t c, std::uint32_t d) { return b ^ c ^ d; };
  const auto majority = [](std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return (b & c) | (b & d) | (c & d);
  };
  // The lowest bytes, 0xAA, 0xCC and 0xF0, hold all eight combinations of three bits, so no two of
  // the functions can agree there: choose gives 0xD8, parity 0x96 and majority 0xE8.
  const std::uint32_t b = 0xF0F0CCAA, c = 0xFF00F0CC, d = 0x0FF0AAF0;
  struct Case {
    std::int16_t t;
    std::uint32_t expected;
  };
  // The first and last round of each range, so that a boundary moved by one round shows.
  const std::array<Case, 8> kCases{{{0, choose(b, c, d)},
                                    {19, choose(b, c, d)},
                                    {20, parity(b, c, d)},
                                    {39, parity(b, c, d)},
                                    {40, majority(b, c, d)},
                                    {59, majority(b, c, d)},
                                    {60, parity(b, c, d)},
                                    {79, parity(b, c, d)}}};
  for (const Case& k : kCases) {
    EXPECT_EQ(FromWord(RoundFunction(k.t, ToWord(b), ToWord(c), ToWord(d))), k.expected)
        << "round " << k.t;
  }
}

// Each build's NumberToWord (the lane form in the x86 builds) against the literal
// one: integers, fractions, negative values, values far beyond 2^32 and far below 1,
// doubles of every bit pattern, and the values with no word.
using NumberToWordBuilds = testsupport::Sha1BuildTest;

TEST_P(NumberToWordBuilds, EqualTheLiteralFormAndFailWhereItFails) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.75,
                                255.5,
                                4294967295.0,
                                4294967296.0,
                                -1.0,
                                -0.5,
                                -4294967296.0,
                                -std::ldexp(1.0, 40) - 0.25,
                                std::ldexp(0xFFFFFFFF, 30),
                                std::ldexp(1.0, 52) - 0.5,
                                std::ldexp(1.0, 52) + 2.0,
                                std::ldexp(1.0, 90) + std::ldexp(1.0, 40),
                                -std::ldexp(3.0, 89),
                                std::ldexp(1.0, -1000)};
  std::mt19937 generator(90);
  std::mt19937_64 bits(91);
  for (int i = 0; i < 20000; ++i) {
    // Values with up to 32 or 52 fractional bits, of both signs: where NumberMod's
    // subtraction rounds a negative one, the lane form rounds alike.
    const double whole = static_cast<double>(generator());
    // Odd rounds spread the fraction over [0, 1); even ones keep it below 2^-20, with its lowest
    // bit at 2^-52.
    const double fraction = std::ldexp(static_cast<double>(generator()), i % 2 ? -32 : -52);
    const double scaled = std::ldexp(whole + fraction, static_cast<int>(generator() % 60));
    values.push_back(scaled);
    values.push_back(-scaled);
    // At most 32 whole and 10 fractional bits fit a double's 53, so these negative values are
    // built without rounding.
    values.push_back(-std::ldexp(whole + std::ldexp(static_cast<double>(generator() % 1024), -10),
                                 static_cast<int>(generator() % 30)));
    values.push_back(std::bit_cast<double>(static_cast<std::uint64_t>(bits())));
  }
  // Both the word and the failure count: a random bit pattern may be no word at all.
  const auto wordOrOverflow = [](const auto& convert) -> std::optional<Word32> {
    // A failure becomes nullopt, so two failures compare equal and a failure never equals a word.
    // An exception of another type is not caught and fails the test.
    try {
      return convert();
    } catch (const std::overflow_error&) {
      return std::nullopt;
    }
  };
  for (const double p : values) {
    ASSERT_EQ(wordOrOverflow([&] { return NumberToWordWith(p, GetParam()); }),
              wordOrOverflow([&] { return NumberToWord(p); }))
        << std::hexfloat << p;
  }
  // The throw is demanded of both forms here, since the comparison above would also pass if both
  // returned the same word.
  for (const double p :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(NumberToWord(p), std::overflow_error) << p;
    EXPECT_THROW(NumberToWordWith(p, GetParam()), std::overflow_error) << p;
  }
}

// The TEST_P body runs only for the values listed here, once for each build that EachSha1Build
// yields.
INSTANTIATE_TEST_SUITE_P(EachBuild, NumberToWordBuilds, testsupport::EachSha1Build(),
                         testsupport::Sha1BuildTestName);

// Where NumberMod's subtraction rounds, the lane forms round as it does: -1e-300
// leaves 2^32 - 1e-300, which rounds to 2^32 and is no word, and just below -2^24
// byte 0's residue rounds up (the digest passes no negative numbers).
TEST(NumberToWord, EveryLaneFormRoundsWhereTheLiteralOneRounds) {
  EXPECT_THROW(NumberToWord(-1e-300), std::overflow_error);
  // This number needs 50 significant bits, so it is exact. Rounded down it is -16777217, whose
  // word would be FEFFFFFF. But byte 0's residue, 256 - 1 - 2^-49, lies between doubles 2^-45
  // apart and rounds to 255, hence the 0xFF expected below.
  const double justBelow = -std::ldexp(1.0, 24) - std::ldexp(1.0, -25);
  EXPECT_EQ(NumberToWord(justBelow), (Word32{0xFF, 0xFF, 0xFF, 0xFF}));  // byte 0 rounded up
  for (const Sha1Build build : testsupport::kSha1BuildsSlowestFirst) {
    // The remaining builds must repeat that rounding exactly; one that is not expected to run is
    // passed over, not failed.
    if (build == Sha1Build::kPortable || !testsupport::ExpectedToRun(build)) continue;
    // This test has no parameter in its name, so the trace tells which build failed.
    SCOPED_TRACE(Sha1BuildName(build));
    EXPECT_THROW(NumberToWordWith(-1e-300, build), std::overflow_error);
    EXPECT_EQ(NumberToWordWith(justBelow, build), (Word32{0xFF, 0xFF, 0xFF, 0xFF}));
  }
}

}  // namespace
