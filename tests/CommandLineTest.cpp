// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "AnsiCommandLine.h"
#include "CommandLine.h"
#include "Text.h"

using namespace objdigest;

namespace {

using testsupport::AnsiTextAfterProgramName;
using testsupport::SplitAnsiArgumentText;

// Checks the two steps that turn a command line into arguments: TextAfterProgramName drops the
// program's name and the blanks after it, then SplitArgumentText cuts the first and last character
// of the rest and splits it at each quote, blank, quote. Tables cover the name cut on bytes and on
// UTF-16, and the split on UTF-16. The last test chains both steps on random ASCII lines and holds
// the UTF-16 results against those of the byte forms.
TEST(TextAfterProgramName, DropsTheNameAndTheBlanksAfterIt) {
  struct Case {
    std::string_view line, rest;
  };
  // A name that opens with a quotation mark ends at the next one, even with no blank after it; in
  // a name that opens without one, a quoted blank does not end the name. Trailing blanks after the
  // arguments stay in the rest, and an unterminated quoted name takes the whole line.
  constexpr std::array<Case, 13> kCases{{
      {"objdigest.exe \"a\" \"b\" \"c\"", "\"a\" \"b\" \"c\""},
      {"\"C:\\Program Files\\objdigest.exe\" \"a\" \"b\" \"c\"", "\"a\" \"b\" \"c\""},
      {"\"C:\\tools\\objdigest.exe\"\"a\" \"b\" \"c\"", "\"a\" \"b\" \"c\""},
      {"C:\\my\" \"tools\\objdigest.exe \"a\"", "\"a\""},
      {"objdigest.exe\t \t\"a\"", "\"a\""},
      {"objdigest.exe \"a\" \"b\" \"c\" ", "\"a\" \"b\" \"c\" "},
      {"objdigest.exe   x", "x"},
      {"objdigest.exe \xE9\"", "\xE9\""},
      {"objdigest.exe \x80 \x80", "\x80 \x80"},
      {"objdigest.exe", ""},
      {"objdigest.exe   ", ""},
      {"\"C:\\unterminated name", ""},
      {"", ""},
  }};
  for (const Case& c : kCases) EXPECT_EQ(AnsiTextAfterProgramName(c.line), c.rest) << c.line;
}

// The wide command line, which decides the split on Windows.
TEST(TextAfterProgramName, OnUtf16TextOnlySpaceAndTabAreBlanks) {
  struct Case {
    std::u16string_view line, rest;
  };
  // In the line with U+3000 before the quoted a, that character does not end the name, so the name
  // runs to the end and nothing is left. Fullwidth quotation marks do not shield the plain space
  // between them, so there the name ends at that space.
  constexpr std::array<Case, 14> kCases{{
      {u"objdigest.exe \"a\" \"b\" \"c\"", u"\"a\" \"b\" \"c\""},
      {u"\"C:\\Program Files\\objdigest.exe\" \"a\"", u"\"a\""},
      {u"\"C:\\tools\\objdigest.exe\"\"a\" \"b\"", u"\"a\" \"b\""},
      {u"C:\\my\" \"tools\\objdigest.exe \"a\"", u"\"a\""},
      {u"objdigest.exe\t \t\"a\"", u"\"a\""},
      {u"objdigest.exe \"a\" ", u"\"a\" "},
      // An ideographic space, U+2000 to U+2006, a no-break space and a fullwidth
      // quotation mark are part of an unquoted name.
      {u"C:\\tool\u3000dir\\objdigest.exe \"Creator=x\" \"d.bin\" \"o.txt\"",
       u"\"Creator=x\" \"d.bin\" \"o.txt\""},
      {u"C:\\t\u2000\u2001\u2002\u2003\u2004\u2005\u2006\\objdigest.exe \"a\"", u"\"a\""},
      {u"C:\\t\u00A0x\\objdigest.exe\u3000\"a\"", u""},
      {u"C:\\a\uFF02 \uFF02b\\objdigest.exe \"a\"", u"\uFF02b\\objdigest.exe \"a\""},
      {u"objdigest.exe \U0001F600\"", u"\U0001F600\""},
      {u"objdigest.exe", u""},
      {u"\"C:\\unterminated name", u""},
      {u"", u""},
  }};
  for (const Case& c : kCases) {
    EXPECT_TRUE(TextAfterProgramName(c.line) == c.rest)
        << Utf16ToUtf8(c.line) << " gave " << Utf16ToUtf8(TextAfterProgramName(c.line));
  }
}

TEST(SplitArgumentText, ACommandLineOfOneCharacterIsAFailure) {
  EXPECT_THROW(SplitAnsiArgumentText("x"), std::invalid_argument);
  EXPECT_THROW(SplitAnsiArgumentText("\""), std::invalid_argument);
  EXPECT_TRUE(SplitAnsiArgumentText("").empty());
  EXPECT_TRUE(SplitAnsiArgumentText("\"\"").empty());
}

TEST(SplitArgumentText, SplitsOnlyAtQuoteBlankQuote) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> kCases{
      {"\"a\" \"b\" \"c\"", {"a", "b", "c"}},
      {"\"a\"\"b\" \"c\"", {"a\"\"b", "c"}},  // a quotation mark without its blank
      {"\"\" \"\" \"\"", {"", "", ""}},
      {"\"a\" \"\" \"\" \"b\"", {"a", "", "", "b"}},
      {"\"a\" \"\"\" \"b\"", {"a", "\"", "b"}},  // found from the left, never overlapping
      {"'a\" \"b'", {"a", "b"}},                 // the outer characters are cut unchecked
      {"\"a b\" \"c\" ", {"a b", "c\""}},        // a trailing blank is what gets cut
      {"\"x\"", {"x"}},
  };
  for (const Case& c : kCases) EXPECT_EQ(SplitAnsiArgumentText(c.text), c.pieces) << c.text;
}

TEST(SplitArgumentText, OnUtf16TextASurrogatePairIsOneCharacter) {
  struct Case {
    std::u16string_view text;
    std::vector<std::u16string> pieces;
  };
  // An empty last piece is kept. In the case with three quotation marks in a row, the first split
  // leaves two of them before the blank; the second of these starts the next delimiter, so the
  // first remains as a piece. One literal is broken after its \xDE00 because the f that follows is
  // a hex digit and would join the escape.
  const std::vector<Case> kCases{
      {u"\"a\" \"b\" \"c\"", {u"a", u"b", u"c"}},
      // The last character cut whole, whatever its width: é, Ж, an emoji.
      {u"\"f\" \"d.bin\" \"o\u00E9", {u"f", u"d.bin", u"o"}},
      {u"\"f\" \"d.bin\" \"o\u0416", {u"f", u"d.bin", u"o"}},
      {u"\"f\" \"d.bin\" \"o\U0001F600", {u"f", u"d.bin", u"o"}},
      {u"\"f\" \"d.bin\" \"\u00E9", {u"f", u"d.bin", u""}},
      {u"\"f\" \"d.bin\" \"\U0001F600", {u"f", u"d.bin", u""}},
      // And the first.
      {u"\U0001F600f\" \"d\" \"o\"", {u"f", u"d", u"o"}},
      // A lone surrogate is a character of its own.
      {u"\"f\" \"o\xD83D\xD83D", {u"f", u"o\xD83D"}},
      {u"\xDE00"
       u"f\" \"o\xDE00",
       {u"f", u"o"}},
      // Only U+0022 U+0020 U+0022 splits: not U+FF02, U+02BA or U+3000.
      {u"\"a\uFF02 \uFF02b\" \"c\u02BA \u02BAd\" \"e\"\u3000\"f\"",
       {u"a\uFF02 \uFF02b", u"c\u02BA \u02BAd", u"e\"\u3000\"f"}},
      {u"\"a\" \"\"\" \"b\"", {u"a", u"\"", u"b"}},
      {u"\"x\"", {u"x"}},
  };
  for (const Case& c : kCases) {
    EXPECT_TRUE(SplitArgumentText(c.text) == c.pieces) << Utf16ToUtf8(c.text);
  }
  // When the two cuts leave nothing, the result is no pieces at all, not one empty piece.
  EXPECT_TRUE(SplitArgumentText(u"").empty());
  EXPECT_TRUE(SplitArgumentText(u"\"\"").empty());
  EXPECT_TRUE(SplitArgumentText(u"\U0001F600\U0001F600").empty());
  EXPECT_TRUE(SplitArgumentText(u"\"\U0001F600").empty());
  EXPECT_TRUE(SplitArgumentText(u"\xD800\xD800").empty());
  // A single character cannot serve as both the first and the last, so it is refused; a surrogate
  // pair counts as one although it is two units long.
  EXPECT_THROW(SplitArgumentText(u"x"), std::invalid_argument);
  EXPECT_THROW(SplitArgumentText(u"\U0001F600"), std::invalid_argument);
  EXPECT_THROW(SplitArgumentText(u"\xDC00"), std::invalid_argument);
}

// For a text of ASCII characters the two forms cut and split alike.
TEST(SplitArgumentText, Utf16AndByteFormsAgreeOnAsciiText) {
  // The quotation mark is listed twice, so it is drawn two times in six and delimiters turn up
  // more often in these short texts.
  constexpr std::string_view kAlphabet = "ab\" \t\"";
  std::mt19937 generator(14);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(generator() % 12, ' ');
    for (char& c : bytes) c = kAlphabet[generator() % kAlphabet.size()];
    const std::u16string wide = Utf8ToUtf16(bytes);
    const std::u16string rest = TextAfterProgramName(wide);
    ASSERT_TRUE(rest == Utf8ToUtf16(AnsiTextAfterProgramName(bytes))) << bytes;
    // The line "a b" leaves only "b", which the split refuses, so such a round ends here. In ASCII
    // text one unit is one character, so the size is enough to tell.
    if (rest.size() == 1) {
      EXPECT_THROW(SplitArgumentText(rest), std::invalid_argument);
      continue;
    }
    std::vector<std::u16string> expected;
    for (const std::string& piece : SplitAnsiArgumentText(AnsiTextAfterProgramName(bytes))) {
      expected.push_back(Utf8ToUtf16(piece));
    }
    ASSERT_TRUE(SplitArgumentText(rest) == expected) << bytes;
  }
}

}  // namespace
