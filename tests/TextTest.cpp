// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Text.h"

using namespace objdigest;

namespace {

TEST(Utf8CharLength, CountsWellFormedSequencesAndSingleBytesOtherwise) {
  struct Case {
    std::string_view text;
    std::size_t length;
  };
  constexpr std::array<Case, 18> kCases{{
      {"a", 1},
      {"\x7F", 1},
      {"\xC3\xA9", 2},  // é
      {"\xC2\x80", 2},  // the first two-byte character
      {"\xC1\xBF", 1},  // overlong
      {"\xC3", 1},      // cut short
      {"\xC3"
       "a",
       1},                      // not followed by a continuation byte
      {"\xA9", 1},              // a continuation byte alone
      {"\xE2\x82\xAC", 3},      // €
      {"\xE0\xA0\x80", 3},      // the first three-byte character
      {"\xE0\x9F\xBF", 1},      // overlong
      {"\xED\x9F\xBF", 3},      // just below the surrogates
      {"\xED\xA0\x80", 1},      // a surrogate
      {"\xF0\x9F\x98\x80", 4},  // an emoji
      {"\xF0\x8F\xBF\xBF", 1},  // overlong
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
      {"\xF4\x90\x80\x80", 1},  // past U+10FFFF
      {"\xFF", 1},
  }};
  for (const Case& c : kCases) {
    EXPECT_EQ(Utf8CharLength(c.text, 0), c.length) << testing::PrintToString(c.text);
  }
  EXPECT_EQ(Utf8CharLength("x\xC3\xA9", 1), 2u);
}

TEST(Utf16ToUtf8, ConvertsEveryUnitSequenceAndBack) {
  struct Case {
    std::u16string_view utf16;
    std::string_view utf8;
  };
  constexpr std::array<Case, 7> kCases{{
      {u"", ""},
      {u"data.bin", "data.bin"},
      {u"\u0434\u0430\u043D\u043D\u044B\u0435", "\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5"},
      {u"\u6570\u636E", "\xE6\x95\xB0\xE6\x8D\xAE"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"a\xD800"
       "b",
       "a\xED\xA0\x80"
       "b"},                        // a lone high surrogate
      {u"\xDC00", "\xED\xB0\x80"},  // a lone low surrogate
  }};
  for (const Case& c : kCases) {
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    EXPECT_TRUE(Utf8ToUtf16(c.utf8) == c.utf16) << c.utf8;
  }
  // Random unit sequences, surrogates and all, survive the way there and back.
  std::mt19937 generator(2026);
  for (int round = 0; round < 2000; ++round) {
    std::u16string units(generator() % 12, u'\0');
    for (char16_t& unit : units) {
      unit = static_cast<char16_t>(round % 2 ? generator() : 0xD7F0 + generator() % 0x30);
    }
    ASSERT_TRUE(Utf8ToUtf16(Utf16ToUtf8(units)) == units);
  }
}

TEST(Utf8ToUtf16, ABrokenSequenceBecomesTheReplacementCharacter) {
  EXPECT_TRUE(Utf8ToUtf16("a\xFF"
                          "b") ==
              u"a\uFFFD"
              "b");
  EXPECT_TRUE(Utf8ToUtf16("\xC3") == u"\uFFFD");
  EXPECT_TRUE(Utf8ToUtf16("\xE2\x82") == u"\uFFFD\uFFFD");
}

// The UTF-8 paths that the library takes on Windows: exactly the forms of UTF-16 text,
// so that no two byte strings reach the wide calls as one path.
TEST(IsWindowsUtf8, TakesTheFormsOfUtf16TextOnly) {
  struct Case {
    std::string_view text;
    bool taken;
  };
  constexpr std::array<Case, 22> kCases{{
      {"", true},
      {"V\\caf\xC3\xA9.bin", true},               // é
      {"\xF0\x9F\x98\x80", true},                  // an emoji
      {"\xF4\x8F\xBF\xBF", true},                  // U+10FFFF
      {"\xED\xA0\xBD", true},                      // a lone high surrogate
      {"\xED\xB8\x80", true},                      // a lone low surrogate
      {"\xED\xB8\x80\xED\xA0\xBD", true},          // a low one, then a high one
      {"\xED\xA0\xBD" "a\xED\xB8\x80", true},      // two lone ones apart
      {"\xED\xA0\xBD\xF0\x9F\x98\x80", true},      // a high one before an emoji
      {"\xED\xA0\xBD\xED\xA0\xBD", true},          // two high ones
      {"\xED\xA0\xBD\xED\xB8\x80", false},         // a pair, each in its three bytes
      {"\xED\xAF\xBF\xED\xB0\x80", false},         // the same at the ranges' edges
      {"V\\caf\xE9.bin", false},                   // code page 1252's é
      {"\xFF", false},
      {"\xF8\x88\x80\x80\x80", false},              // a five-byte form
      {"\xC0\xAE", false},                          // an overlong '.'
      {"\xE0\x80\xAF", false},                      // an overlong '/'
      {"\xF0\x8F\xBF\xBF", false},                  // an overlong U+FFFF
      {"\xF4\x90\x80\x80", false},                  // past U+10FFFF
      {"\xE2\x82", false},                          // cut short
      {"\xE2\x82" "a", false},                      // cut short before more
      {"\xED\xA0", false},                          // a surrogate cut short
  }};
  for (const Case& c : kCases) {
    EXPECT_EQ(IsWindowsUtf8(c.text), c.taken) << testing::PrintToString(c.text);
  }
  // Taken exactly when the way to UTF-16 and back gives the same bytes: every string
  // of up to two bytes, and random ones of bytes that lead, continue and end sequences.
  const auto sameBack = [](std::string_view text) {
    return Utf16ToUtf8(Utf8ToUtf16(text)) == text;
  };
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string text(1, static_cast<char>(first));
      if (second >= 0) text += static_cast<char>(second);
      ASSERT_EQ(IsWindowsUtf8(text), sameBack(text)) << testing::PrintToString(text);
    }
  }
  constexpr std::string_view kBytes = "a\x7F\x80\x8F\x90\x9F\xA0\xAF\xB0\xBF\xC0\xC2\xDF\xE0\xED\xEF\xF0\xF4\xF5\xFF";
  std::mt19937 generator(26);
  for (int round = 0; round < 100000; ++round) {
    std::string text(generator() % 9, ' ');
    for (char& c : text) c = kBytes[generator() % kBytes.size()];
    ASSERT_EQ(IsWindowsUtf8(text), sameBack(text)) << testing::PrintToString(text);
  }
}

// '<', '>' and '"' in a path's last component, which the Windows search would take as
// wildcards; elsewhere in the path they are left to the system.
TEST(HoldsWindowsSearchMarks, LooksAtTheLastComponentOnly) {
  struct Case {
    std::string_view path;
    bool holds;
  };
  constexpr std::array<Case, 16> kCases{{
      {"W\\data.bin", false},
      {"W\\dat*.bin", false},
      {"W\\dat?.bin", false},
      {"W\\dat>.bin", true},
      {"W\\data.bi>", true},
      {"W\\>>>>.bin", true},
      {"W\\dat<.bin", true},
      {"W\\dat\".bin", true},
      {"dat<.bin", true},
      {"C:dat\".bin", true},
      {"W/dat>.bin", true},
      {"W<\\data.bin", false},
      {"a\\W<\\data.bin", false},
      {"W/x<\\data.bin", false},
      {"W\\x</data.bin", false},
      {"W\".\\x/data.bin", false},
  }};
  for (const Case& c : kCases) {
    EXPECT_EQ(HoldsWindowsSearchMarks(c.path), c.holds) << c.path;
  }
}

// Every report reads one way only: no two paths give the same quoted text, and
// nothing in it starts a terminal sequence.
TEST(QuotedPath, EscapesWhatCouldForgeOrControlAReport) {
  struct Case {
    std::string_view path, quoted;
  };
  constexpr std::array<Case, 13> kCases{{
      {"out/result.txt", "'out/result.txt'"},
      {"two\nlines", "'two\\nlines'"},
      {"two\\nlines", "'two\\\\nlines'"},  // a backslash and an n, not a line feed
      {"\r\t", "'\\r\\t'"},
      {"\x1B[31mred", "'\\x1B[31mred'"},
      {std::string_view("nul\0\x7F", 5), "'nul\\x00\\x7F'"},
      {"nodir/x': Permission denied", "'nodir/x\\': Permission denied'"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "'caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80'"},
      {"csi\xC2\x9B"
       "2J",
       "'csi\\xC2\\x9B2J'"},               // U+009B, a C1 control
      {"nel\xC2\x85", "'nel\\xC2\\x85'"},  // U+0085
      {"\xC2\xA0nbsp", "'\xC2\xA0nbsp'"},  // U+00A0 is no control
      {"lone\x9B"
       "2J",
       "'lone\\x9B2J'"},  // a byte outside any sequence
      {"cut\xC3 \xFF \xED\xA0\x80", "'cut\\xC3 \\xFF \\xED\\xA0\\x80'"},
  }};
  for (const Case& c : kCases) {
    EXPECT_EQ(QuotedPath(c.path), c.quoted) << testing::PrintToString(c.path);
  }
}

// On Windows the rule applies to the wide path: a C1 control and a lone surrogate are
// the \uHHHH of their UTF-16 unit.
TEST(QuotedWindowsPath, EscapesTheWidePathsUnitsThatCouldControlAReport) {
  struct Case {
    std::string_view path, quoted;
  };
  constexpr std::array<Case, 12> kCases{{
      {"C:\\out\\result.txt", "'C:\\\\out\\\\result.txt'"},
      {"two\nlines\r\t", "'two\\nlines\\r\\t'"},
      {"nodir\\x': Permission denied", "'nodir\\\\x\\': Permission denied'"},
      {"\x1B[31mred\x7F", "'\\x1B[31mred\\x7F'"},
      {"csi\xC2\x9B"
       "2J",
       "'csi\\u009B2J'"},               // U+009B
      {"nel\xC2\x85", "'nel\\u0085'"},  // U+0085
      {"\xC2\x80\xC2\x9F\xC2\xA0", "'\\u0080\\u009F\xC2\xA0'"},
      {"a\xED\xA0\x80"
       "b",
       "'a\\uD800b'"},                // a lone high surrogate
      {"\xED\xBF\xBF", "'\\uDFFF'"},  // a lone low surrogate
      // Kept here; the conversion to the code page escapes what it cannot show.
      {"caf\xC3\xA9 \xEF\xBC\x87 \xEF\xBC\xBC \xF0\x9F\x98\x80",
       "'caf\xC3\xA9 \xEF\xBC\x87 \xEF\xBC\xBC \xF0\x9F\x98\x80'"},
      {"lone\x9B", "'lone\\x9B'"},
      {"", "''"},
  }};
  for (const Case& c : kCases) {
    EXPECT_EQ(QuotedWindowsPath(c.path), c.quoted) << testing::PrintToString(c.path);
  }
}

// No two wide paths give the same report: every unit sequence, surrogates and
// controls among them, is told apart from every other.
TEST(QuotedWindowsPath, NoTwoWidePathsReadAlike) {
  constexpr std::u16string_view kUnits = u"\\'u0\x0085\x009B\n\xD800\xDC00\x00E9";
  std::mt19937 generator(2);
  std::map<std::string, std::u16string> seen;
  for (int round = 0; round < 20000; ++round) {
    std::u16string path(generator() % 6, u' ');
    for (char16_t& unit : path) unit = kUnits[generator() % kUnits.size()];
    const std::string quoted = QuotedWindowsPath(Utf16ToUtf8(path));
    const auto [at, inserted] = seen.emplace(quoted, path);
    ASSERT_TRUE(inserted || at->second == path) << quoted;
    for (const char c : quoted) {
      const auto byte = static_cast<unsigned char>(c);
      ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << quoted;
    }
  }
}

// The full path's length decides whether a path is opened in the long form.
TEST(WindowsPathToOpen, TheFullPathsLengthDecidesOnTheLongForm) {
  const std::u16string deep = u"C:\\work\\" + std::u16string(300, u'd');
  const std::u16string justShort(kWindowsLongPathFrom - 1, u'x');
  const std::u16string justLong(kWindowsLongPathFrom, u'x');
  struct Case {
    std::u16string given, full, open;
  };
  const std::vector<Case> kCases{
      {u"data.bin", u"C:\\work\\data.bin", u"data.bin"},
      // A short relative path below a deep current directory.
      {u"data.bin", deep + u"\\data.bin", u"\\\\?\\" + deep + u"\\data.bin"},
      {u"..\\data.bin", deep + u"\\data.bin", u"\\\\?\\" + deep + u"\\data.bin"},
      // Up to the limit and from it on.
      {u"x", justShort, u"x"},
      {u"x", justLong, u"\\\\?\\" + justLong},
      // Forward slashes, "." and ".." are gone from the full path, which the long form
      // takes as it is.
      {u"C:/work/./a/../" + std::u16string(300, u'd'), deep, u"\\\\?\\" + deep},
      // A share.
      {u"\\\\server\\share\\" + std::u16string(300, u's'),
       u"\\\\server\\share\\" + std::u16string(300, u's'),
       u"\\\\?\\UNC\\server\\share\\" + std::u16string(300, u's')},
      // Given in the long or the device form already.
      {u"\\\\?\\" + deep, u"\\\\?\\" + deep, u"\\\\?\\" + deep},
      {u"\\\\.\\pipe\\" + std::u16string(300, u'p'), u"\\\\.\\pipe\\" + std::u16string(300, u'p'),
       u"\\\\.\\pipe\\" + std::u16string(300, u'p')},
      // A device name, whose full path is short.
      {u"NUL", u"\\\\.\\NUL", u"NUL"},
      {u"COM1", u"\\\\.\\COM1", u"COM1"},
  };
  for (const Case& c : kCases) {
    EXPECT_TRUE(WindowsPathToOpen(c.given, c.full) == c.open)
        << Utf16ToUtf8(c.given) << " gave " << Utf16ToUtf8(WindowsPathToOpen(c.given, c.full));
  }
}

}  // namespace
