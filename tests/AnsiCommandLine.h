// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_TESTS_ANSICOMMANDLINE_H_
#define OBJDIGEST_TESTS_ANSICOMMANDLINE_H_

// The rules of CommandLine.h on 8-bit text, a byte being a character: the split that
// an ANSI command line would have, which the tests hold the wide split against, and
// the split of command-line texts that the tests and the fuzzer give Main.

#include <string>
#include <string_view>
#include <vector>

#include "CommandLineRules.h"
#include "Module1.h"

namespace testsupport {

// AnsiTextAfterProgramName: TextAfterProgramName of an 8-bit command line.
inline std::string AnsiTextAfterProgramName(std::string_view commandLine) {
  return objdigest::commandline::CutProgramName(commandLine);
}

// SplitAnsiArgumentText: SplitArgumentText of 8-bit text, whose first and last bytes
// are cut off.
inline std::vector<std::string> SplitAnsiArgumentText(std::string_view argumentText) {
  return objdigest::commandline::Split(argumentText, objdigest::kArgumentDelimiter);
}

}  // namespace testsupport

#endif  // OBJDIGEST_TESTS_ANSICOMMANDLINE_H_
