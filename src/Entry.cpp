// SPDX-License-Identifier: MIT
// The process entry: runs Main on the process's arguments and turns its outcome into
// the exit status, and a failure that escapes it into one line on standard error.

#include <array>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>

#include "Failure.h"
#include "Module1.h"
#include "Platform.h"

namespace objdigest {
namespace {

constexpr int kExitWritten = 0;
constexpr int kExitQuiet = 1;
constexpr int kExitFailure = 2;

// ReportFailure: "objdigest: WHAT" and a line end on standard error, in one write when
// it fits. It allocates nothing and throws nothing, because it may be reporting that
// memory ran out.
void ReportFailure(const char* what) noexcept {
  constexpr std::string_view kPrefix = "objdigest: ";
  constexpr char kLineEnd = '\n';
  std::array<char, 4096> line;
  const std::size_t length = std::strlen(what);
  if (kPrefix.size() + length + 1 <= line.size()) {
    std::memcpy(line.data(), kPrefix.data(), kPrefix.size());
    std::memcpy(line.data() + kPrefix.size(), what, length);
    line[kPrefix.size() + length] = kLineEnd;
    WriteStandardError(std::string_view(line.data(), kPrefix.size() + length + 1));
  } else {
    WriteStandardError(kPrefix);
    WriteStandardError(std::string_view(what, length));
    WriteStandardError(std::string_view(&kLineEnd, 1));
  }
}

}  // namespace
}  // namespace objdigest

int main(int argc, char** argv) {
  using namespace objdigest;
  PrepareProcess();
  try {
    return Main(CommandLineArguments(argc, argv)) ? kExitWritten : kExitQuiet;
  } catch (...) {
    ReportFailure(HandledFailureText());
  }
  return kExitFailure;
}
