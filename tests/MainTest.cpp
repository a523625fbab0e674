// SPDX-License-Identifier: MIT
// Main on command-line texts as Windows passes them, split by SplitAnsiArgumentText, and
// on argument vectors that no text could give.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "AnsiCommandLine.h"
#include "Failure.h"
#include "Module1.h"
#include "TestSupport.h"

using namespace objdigest;

namespace {

using testsupport::SplitAnsiArgumentText;

namespace fs = std::filesystem;

// Gives each test a fresh directory with a data file holding "content". The result path is only
// named, not created, so a file found there later was written by Main.
class MainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::FreshDirectory();
    data_ = (dir_ / "data.bin").string();
    out_ = (dir_ / "out.txt").string();
    testsupport::WriteFileBytes(data_, "content");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string data_, out_;
};

TEST_F(MainTest, WritesOnlyForThreeUsableArguments) {
  struct Case {
    const char* why;
    std::vector<std::string> arguments;
    bool written;
  };
  // Only the whole sequence quote, blank, quote inside an argument is refused; a quote and blank
  // at the end, or two quotes together, pass. The path case has just two elements, although
  // quoting and joining them would read as three arguments.
  const std::vector<Case> kCases{
      {"three arguments", {"f", data_, out_}, true},
      {"a field ending in quote and blank", {"f\" ", data_, out_}, true},
      {"a field with quotes not followed by blank quote", {"\"f\"\"", data_, out_}, true},
      {"none", {}, false},
      {"two", {"f", data_}, false},
      {"four", {"f", data_, out_, "x"}, false},
      {"empty fields", {"", data_, out_}, false},
      {"empty result path", {"f", data_, ""}, false},
      {"a path holding quote blank quote", {"f", data_ + "\" \"" + out_}, false},
      {"fields holding quote blank quote", {"a\" \"b", data_, out_}, false},
      {"result path holding quote blank quote", {"f", data_, out_ + "\" \"x"}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // Drops the result of an earlier case, which would otherwise make a refused case look written.
    // Removing a file that is not there is no error.
    fs::remove(out_);
    EXPECT_EQ(Main(c.arguments), c.written);
    EXPECT_EQ(fs::exists(out_), c.written);
    if (c.written) {
      EXPECT_EQ(testsupport::ReadFileText(out_),
                testsupport::ExpectedResult(c.arguments[0], BytesOf("content")));
    }
  }
}

TEST_F(MainTest, RunsOnTheSplitOfACommandLineText) {
  // Each argument stands in quotes with one blank between, so the split must give back exactly the
  // three that Main needs.
  EXPECT_TRUE(Main(SplitAnsiArgumentText("\"f\" \"" + data_ + "\" \"" + out_ + "\"")));
  EXPECT_EQ(testsupport::ReadFileText(out_), testsupport::ExpectedResult("f", BytesOf("content")));
}

// The report for a failure that escapes, as the program and the library word it: the
// failure's own text, but the tool's words where the C++ runtime's would be all it
// says.
TEST(HandledFailureText, IsTheToolsOwnForTheRuntimesFailures) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::string report;
  };
  // The string's own case asks for one character more than max_size(), so the library throws
  // length_error itself before allocating. The thrown int has no text to report, hence the fixed
  // words.
  const std::vector<Case> cases = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, "out of memory"},
      {"bad_array_new_length", [] { throw std::bad_array_new_length(); }, "out of memory"},
      {"length_error", [] { throw std::length_error("basic_string::_M_create"); }, "out of memory"},
      {"the string's own", [] { std::string().reserve(std::string().max_size() + 1); },
       "out of memory"},
      {"a file's failure", [] { throw std::runtime_error("cannot open 'x': No such file"); },
       "cannot open 'x': No such file"},
      {"anything else", [] { throw 7; }, "unknown failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stays in place if fail() returns normally, so a case that throws nothing fails the
    // comparison.
    std::string report = "nothing thrown";
    try {
      c.fail();
    } catch (...) {
      // Takes no argument and so depends on the exception being handled: it must be called inside
      // the handler.
      report = objdigest::HandledFailureText();
    }
    EXPECT_EQ(report, c.report);
  }
}

}  // namespace
