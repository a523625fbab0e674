// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "CommandLine.h"

namespace {

TEST(TextAfterProgramName, DropsTheNameAndTheBlanksAfterIt) {
  struct Case {
    std::string_view line, rest;
  };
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
  for (const Case& c : kCases) EXPECT_EQ(TextAfterProgramName(c.line), c.rest) << c.line;
}

}  // namespace
