// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <stdexcept>

#include "Module1.h"

namespace {

// Only space and tab count as blanks: comparing exact characters keeps bytes of 0x80
// and above, which a signed "c <= ' '" test would take for blanks.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string TextAfterProgramName(std::string_view commandLine) {
  std::size_t at = 0;
  if (!commandLine.empty() && commandLine[0] == '"') {
    const std::size_t closing = commandLine.find('"', 1);
    if (closing == std::string_view::npos) return {};
    at = closing + 1;
  } else {
    bool quoted = false;
    while (at < commandLine.size() && (quoted || !IsBlank(commandLine[at]))) {
      if (commandLine[at] == '"') quoted = !quoted;
      ++at;
    }
  }
  while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
  return std::string(commandLine.substr(at));
}

std::vector<std::string> SplitArgumentText(std::string_view argumentText) {
  std::vector<std::string> pieces;
  if (argumentText.empty()) return pieces;
  if (argumentText.size() < 2) {
    throw std::invalid_argument("invalid argument: a command line of one character");
  }
  const std::string_view text = argumentText.substr(1, argumentText.size() - 2);
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(kArgumentDelimiter, start)) != std::string_view::npos;
       start = at + kArgumentDelimiter.size()) {
    pieces.emplace_back(text.substr(start, at - start));
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}
