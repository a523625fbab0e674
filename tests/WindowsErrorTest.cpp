// SPDX-License-Identifier: MIT
// The failure reports of Windows' system error codes: a code that an errno value
// names reads as on every other system; any other code keeps the system's own text
// and its number, so that no two such codes read alike.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "Failure.h"
#include "Platform.h"

using namespace objdigest;

namespace {

// ReportOf: what the failure of "cannot open" on the path x says for code.
std::string ReportOf(unsigned long code) {
  try {
    ThrowWindowsFileFailure(FailureReason::kCannotOpen, code, "cannot open", "x");
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return "<nothing thrown>";
}

TEST(ThrowWindowsFileFailure, NamesTheErrnoValueOfACodeThatHasOne) {
  struct Case {
    unsigned long code;
    std::string report;
  };
  const Case kCases[] = {{2, "cannot open 'x': No such file or directory"},
                         {5, "cannot open 'x': Permission denied"},
                         {112, "cannot open 'x': No space left on device"}};
  for (const Case& c : kCases) EXPECT_EQ(ReportOf(c.code), c.report) << c.code;
}

TEST(ThrowWindowsFileFailure, KeepsTheSystemsTextAndTheNumberOfAnyOtherCode) {
  // ERROR_NETNAME_DELETED, ERROR_VIRUS_INFECTED, ERROR_CANT_ACCESS_FILE,
  // ERROR_PIPE_BUSY, and a code that the system has no text for.
  std::set<std::string> reports;
  for (const unsigned long code : {64ul, 225ul, 1920ul, 231ul, 0x2000FFFFul}) {
    const std::string report = ReportOf(code);
    const std::string number = "Windows error " + std::to_string(code);
    SCOPED_TRACE(report);
    EXPECT_EQ(report.rfind("cannot open 'x': ", 0), 0u);
    const bool textAndNumber =
        report.ends_with(" (" + number + ")") && !report.ends_with("':  (" + number + ")");
    EXPECT_TRUE(textAndNumber || report.ends_with("': " + number));
    EXPECT_EQ(report.find('\n'), std::string::npos);
    EXPECT_EQ(report.find('\r'), std::string::npos);
    EXPECT_EQ(report.find("Input/output error"), std::string::npos);
    reports.insert(report);
  }
  EXPECT_EQ(reports.size(), 5u);
  EXPECT_EQ(ReportOf(0x2000FFFF), "cannot open 'x': Windows error 536936447");
}

}  // namespace
