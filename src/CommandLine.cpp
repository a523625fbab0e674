#include "CommandLine.h"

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
