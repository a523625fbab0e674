// SPDX-License-Identifier: MIT
#include "Module2.h"

#include <new>
#include <string_view>

#include "Failure.h"
#include "HexDigits.h"
#include "Platform.h"

namespace objdigest {

namespace {

// The line end that printing an item to a file puts after it.
constexpr std::string_view kLineEnd = "\r\n";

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
  } catch (const ResourcesExhausted&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw ResourcesExhausted(
        FileFailure(FailureReason::kCannotSearch, "cannot search for", path, "out of memory").what(),
        0);
  } catch (...) {
    return false;
  }
}

std::string PrintedItem(const std::string& text) {
  std::string item = text;
  item += kLineEnd;
  return item;
}

void WriteOutputFile(const std::string& path, const std::string& text) {
  // Written as bytes: the text already holds the CR LF it needs, and a text-mode
  // stream on Windows would turn each LF into CR LF once more.
  WriteNewFile(path, PrintedItem(text));
}

}  // namespace objdigest
