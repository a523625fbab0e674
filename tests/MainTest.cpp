// Main on argument texts that no POSIX argument vector produces.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "Module1.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(Main, ACommandLineOfOneCharacterIsAFailure) {
  EXPECT_THROW(Main("x"), std::invalid_argument);
  EXPECT_THROW(Main("\""), std::invalid_argument);
}

TEST(Main, SplitsOnlyAtQuoteBlankQuote) {
  const fs::path dir = testsupport::FreshDirectory();
  const std::string data = (dir / "data.bin").string();
  const std::string out = (dir / "out.txt").string();
  testsupport::WriteFileBytes(data, "content");

  struct Case {
    std::string text;
    bool written;
  };
  const std::array<Case, 7> kCases{{
      {"\"\"", false},                                          // nothing left to split
      {"\"f\" \"" + data + "\"", false},                        // two pieces
      {"\"f\" \"" + data + "\" \"" + out + "\" \"x\"", false},  // four pieces
      {"\"f\"\"" + data + "\" \"" + out + "\"", false},         // a quote without its blank
      {"\"\" \"" + data + "\" \"" + out + "\"", false},         // empty fields
      {"\"f\" \"" + data + "\" \"\"", false},                   // empty result path
      {"'f\" \"" + data + "\" \"" + out + "'", true},  // the outer characters are cut unchecked
  }};
  for (const Case& c : kCases) {
    fs::remove(out);
    EXPECT_EQ(Main(c.text), c.written) << c.text;
    EXPECT_EQ(fs::exists(out), c.written) << c.text;
  }
  EXPECT_EQ(testsupport::ReadFileText(out), testsupport::ExpectedResult("f", BytesOf("content")));
  fs::remove_all(dir);
}

}  // namespace
