// SPDX-License-Identifier: MIT
// Base64Encode against OpenSSL on arbitrary input; the first byte, when there is one,
// also picks a line width, whose lines must rejoin into the unbroken text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/TestSupport.h"
#include "FuzzSupport.h"
#include "Module3.h"

using namespace objdigest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteString bytes(data, data + size);
  const std::string line = Base64Encode(bytes, 0);
  REQUIRE(line == testsupport::OracleBase64(bytes));
  if (size == 0) return 0;

  const int width = data[0] % 80 - 8;  // some widths are zero or negative
  const std::string lines = Base64Encode(bytes, width);
  if (width <= 0) {
    REQUIRE(lines == line);
    return 0;
  }
  std::string joined;
  for (std::size_t at = 0;;) {
    const std::size_t end = lines.find("\r\n", at);
    const std::string piece =
        lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
    REQUIRE(!piece.empty() && piece.size() <= static_cast<std::size_t>(width));
    REQUIRE(end == std::string::npos || piece.size() == static_cast<std::size_t>(width));
    joined += piece;
    if (end == std::string::npos) break;
    at = end + 2;
  }
  REQUIRE(joined == line);
  return 0;
}
