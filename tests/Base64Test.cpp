// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "Module3.h"
#include "TestSupport.h"

using namespace objdigest;

namespace {

// Checks Base64Encode as a whole against fixed vectors, an oracle and texts broken into lines,
// then functions on strings of digits: a byte written in binary, three bytes regrouped into four
// groups of six, digits read back as a number, and hex read as bytes. Each test calls its function
// directly and shares no state with the others, so they can run in any order.
TEST(Base64Encode, MatchesRfc4648Vectors) {
  struct Case {
    std::string_view in, out;
  };
  constexpr std::array<Case, 7> kCases{{{"", ""},
                                        {"f", "Zg=="},
                                        {"fo", "Zm8="},
                                        {"foo", "Zm9v"},
                                        {"foob", "Zm9vYg=="},
                                        {"fooba", "Zm9vYmE="},
                                        {"foobar", "Zm9vYmFy"}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Base64Encode(BytesOf(c.in), 0), c.out);
  }
}

// Short lengths cover every tail; the long ones pass the 32 KiB mark that a 16-bit
// position would overflow.
TEST(Base64Encode, MatchesTheOracle) {
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 70; ++length) lengths.push_back(length);
  lengths.insert(lengths.end(), {32767, 32768, 32769, 32770, 100000});
  for (const std::size_t length : lengths) {
    const ByteString data = testsupport::RandomBytes(length, static_cast<std::uint32_t>(length));
    ASSERT_EQ(Base64Encode(data, 0), testsupport::OracleBase64(data)) << "length " << length;
  }
}

TEST(Base64Encode, PositiveWidthBreaksLinesWithCrLf) {
  struct Case {
    int width;
    std::string_view out;
  };
  // The width counts characters of output, and CR LF stands between lines, not after the last: 3
  // cuts the eight characters into 3, 3 and 2, while 8 gives one full line without a break. A
  // negative width leaves the text whole.
  constexpr std::array<Case, 5> kCases{{{4, "Zm9v\r\nYmFy"},
                                        {3, "Zm9\r\nvYm\r\nFy"},
                                        {7, "Zm9vYmF\r\ny"},
                                        {8, "Zm9vYmFy"},
                                        {-1, "Zm9vYmFy"}}};
  for (const Case& c : kCases) {
    EXPECT_EQ(Base64Encode(BytesOf("foobar"), c.width), c.out) << "width " << c.width;
  }
}

TEST(ToBinaryDigits, IsPlainBinaryForEveryByte) {
  // Zero is checked apart because the division loop below would build an empty text for it.
  EXPECT_EQ(ToBinaryDigits(0), "0");
  for (std::int32_t value = 1; value <= 255; ++value) {
    std::string expected;
    // Remainders come lowest digit first, so each goes in at the front: 6 gives 0, 1, 1 and the
    // text 110.
    for (std::int32_t v = value; v != 0; v /= 2)
      expected.insert(expected.begin(), char('0' + v % 2));
    ASSERT_EQ(ToBinaryDigits(value), expected) << value;
  }
}

TEST(FromBinaryDigits, ReadsDigitsMostSignificantFirst) {
  struct Case {
    std::string_view digits;
    std::int32_t value;
  };
  // 100000 and 000001 would swap their values if the digits were read from the wrong end.
  constexpr std::array<Case, 6> kCases{
      {{"", 0}, {"0", 0}, {"000000", 0}, {"111111", 63}, {"100000", 32}, {"000001", 1}}};
  for (const Case& c : kCases)
    EXPECT_EQ(FromBinaryDigits(std::string(c.digits)), c.value) << c.digits;
}

TEST(SplitInto6BitGroups, PadsToEightDigitsAndCutsIntoSixes) {
  // The groups start with junk, to show that they are assigned, not appended to.
  std::string g1 = "junk", g2 = "junk", g3 = "junk", g4 = "junk";
  // Padded, the bytes are 11111111 00000000 10000000; the second group takes two digits of the
  // first byte and four of the second.
  SplitInto6BitGroups("11111111", "0", "10000000", g1, g2, g3, g4);
  EXPECT_EQ(g1, "111111");
  EXPECT_EQ(g2, "110000");
  EXPECT_EQ(g3, "000010");
  EXPECT_EQ(g4, "000000");
  SplitInto6BitGroups("1", "11", "101", g1, g2, g3, g4);
  EXPECT_EQ(g1 + g2 + g3 + g4, "000000010000001100000101");
}

}  // namespace
