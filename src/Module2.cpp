#include "Module2.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "HexDigits.h"
#include "Platform.h"

namespace {

// The line end that printing an item to a file puts after it.
constexpr std::string_view kLineEnd = "\r\n";

std::system_error FileError(const char* what, const std::string& path) {
  return std::system_error(errno, std::generic_category(), std::string(what) + " '" + path + "'");
}

}  // namespace

ByteString HexToBytes(std::string hex) {
  ByteString bytes;
  bytes.reserve((hex.size() + 1) / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int value = HexDigitValue(hex[i]);
    if (i + 1 < hex.size()) value = value * 16 + HexDigitValue(hex[i + 1]);
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  return bytes;
}

bool FileExists(std::string path) {
  try {
    return FindOrdinaryFile(path);
  } catch (...) {
    return false;
  }
}

void WriteOutputFile(const std::string& path, const std::string& text) {
  // Binary mode: the text already holds the CR LF it needs, and a text-mode stream
  // on Windows would turn each LF into CR LF once more.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw FileError("cannot create", path);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                       std::fwrite(kLineEnd.data(), 1, kLineEnd.size(), file) == kLineEnd.size();
  const int writeErrno = errno;
  // The close flushes the buffered bytes, so a full disk often shows only here.
  const bool closed = std::fclose(file) == 0;
  if (!written) {
    errno = writeErrno;
    throw FileError("cannot write", path);
  }
  if (!closed) throw FileError("cannot write", path);
}
