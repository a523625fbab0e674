// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include "CommandLineRules.h"
#include "Module1.h"

namespace objdigest {

namespace {

constexpr std::u16string_view kWideArgumentDelimiter = u"\" \"";
// Holds the two delimiters to the same length only, not to the same characters.
static_assert(kWideArgumentDelimiter.size() == kArgumentDelimiter.size());

}  // namespace

std::u16string TextAfterProgramName(std::u16string_view commandLine) {
  return commandline::CutProgramName(commandLine);
}

// For "a" "b", cutting the outer marks leaves a" "b, which splits into a and b.
std::vector<std::u16string> SplitArgumentText(std::u16string_view argumentText) {
  return commandline::Split(argumentText, kWideArgumentDelimiter);
}

}  // namespace objdigest
