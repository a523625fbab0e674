// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

#if !defined(_WIN32)
#include <fnmatch.h>
#endif

#include "Wildcard.h"

using namespace objdigest;

namespace {

TEST(MatchesWildcard, MatchesAsADirectorySearchDoes) {
  struct Case {
    std::string_view pattern, name;
    bool matches;
  };
  constexpr std::array<Case, 22> kCases{{
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"*", "anything", true},
      {"a*", "a", true},
      {"*b", "*ab", true},  // a '*' in the name is no reason to stop backtracking
      {"*b", "**b", true},
      {"*a*", "b*a", true},
      {"a*b*c", "a*xb*yc", true},
      {"?", "*", true},
      {"?", "", false},
      {"??", "a", false},
      {"*.bin", "x.bin.txt", false},
      {"*.txt", "x.bin.txt", true},
      {"a?c", "abc", true},
      {"[ab]x", "[ab]x", true},  // brackets are plain characters
      {"[ab]x", "ax", false},
      {"caf?", "caf\xC3\xA9", true},  // '?' is one character, é two bytes
      {"caf??", "caf\xC3\xA9", false},
      {"caf?", "caf\xE9", true},        // a byte that starts no sequence is a character
      {"*\xA9", "caf\xC3\xA9", false},  // no match inside a character
      {"\xF0\x9F\x98\x80?", "\xF0\x9F\x98\x80\xE2\x82\xAC", true},
  }};
  for (const Case& c : kCases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches)
        << testing::PrintToString(c.pattern) << " on " << testing::PrintToString(c.name);
  }
}

#if !defined(_WIN32)
// fnmatch(3) with FNM_NOESCAPE in the C locale as an independent model. Each '[' goes
// to it as "[[]", the bracket expression that matches just '[' (an unclosed '[' is not
// always taken literally: "[[." starts a collating symbol); for ASCII text a
// character is a byte.
TEST(MatchesWildcard, AgreesWithFnmatchOnRandomNamesAndPatterns) {
  constexpr std::string_view kAlphabet = "ab*?.[";
  std::mt19937 generator(180);
  const auto draw = [&](std::size_t most) {
    std::string text(generator() % (most + 1), ' ');
    for (char& c : text) c = kAlphabet[generator() % kAlphabet.size()];
    return text;
  };
  for (int round = 0; round < 200000; ++round) {
    const std::string pattern = draw(7), name = draw(9);
    std::string model;
    for (const char c : pattern) model += c == '[' ? std::string("[[]") : std::string(1, c);
    const bool expected = ::fnmatch(model.c_str(), name.c_str(), FNM_NOESCAPE) == 0;
    ASSERT_EQ(MatchesWildcard(pattern, name), expected)
        << "'" << pattern << "' on '" << name << "'";
  }
}
#endif

}  // namespace
