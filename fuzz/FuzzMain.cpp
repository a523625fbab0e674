// SPDX-License-Identifier: MIT
// Main on an arbitrary argument text and data file. The first two input bytes give the
// length of the argument text, which follows; the rest is the content of data.bin.
// Every '/' of the text becomes '_', so that each path it names stays inside the
// fuzzer's own directory. Every run must end in a written result that matches the
// oracle, a quiet return that created nothing, or a failure that can be legitimate: a
// std::system_error from a file, or std::invalid_argument for a command line of one
// character. An overflow or length failure from the arithmetic is a finding.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "../tests/AnsiCommandLine.h"
#include "../tests/TestSupport.h"
#include "FuzzSupport.h"
#include "Module1.h"

using namespace objdigest;

namespace {

namespace fs = std::filesystem;

// Pieces: the three arguments as a caller wrote them, by the splitting rule of the
// command line, written independently of the tool's own splitter.
std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> pieces;
  const std::string inner = text.substr(1, text.size() - 2);
  std::string piece;
  for (std::size_t i = 0; i < inner.size();) {
    if (inner.compare(i, 3, "\" \"") == 0) {
      pieces.push_back(piece);
      piece.clear();
      i += 3;
    } else {
      piece += inner[i++];
    }
  }
  if (!inner.empty()) pieces.push_back(piece);
  return pieces;
}

const fs::path& WorkDirectory() {
  // Never destroyed, so that the exit handler can still read it.
  static const fs::path& directory = *new fs::path([] {
    const fs::path made = testsupport::FreshDirectory();
    fs::current_path(made);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(WorkDirectory(), ignored);
    });
    return made;
  }());
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& directory = WorkDirectory();
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) fs::remove_all(entry);
  if (size < 2) return 0;
  const std::size_t length = std::min<std::size_t>(data[0] | std::size_t{data[1]} << 8, size - 2);
  std::string text(reinterpret_cast<const char*>(data) + 2, length);
  for (char& c : text) {
    if (c == '/') c = '_';
  }
  const std::string content(reinterpret_cast<const char*>(data) + 2 + length, size - 2 - length);
  testsupport::WriteFileBytes("data.bin", content);

  bool written = false;
  try {
    written = Main(testsupport::SplitAnsiArgumentText(text));
  } catch (const std::system_error&) {
    return 0;  // a file that cannot be read or written: a failure report
  } catch (const std::invalid_argument&) {
    REQUIRE(text.size() == 1);
    return 0;
  }
  if (!written) {
    REQUIRE(fs::exists("data.bin"));
    REQUIRE(std::distance(fs::directory_iterator(directory), fs::directory_iterator()) == 1);
    return 0;
  }
  const std::vector<std::string> pieces = Pieces(text);
  REQUIRE(pieces.size() == 3);
  REQUIRE(testsupport::ReadFileText(pieces[2].c_str()) ==
          testsupport::ExpectedResult(pieces[0], BytesOf(content)));
  return 0;
}
