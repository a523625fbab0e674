// SPDX-License-Identifier: MIT
// Sha1Hex, in the fastest build and the portable one, against OpenSSL on arbitrary input.

#include <cstddef>
#include <cstdint>

#include "../tests/TestSupport.h"
#include "FuzzSupport.h"
#include "Module4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteString message(data, data + size);
  const std::string expected = testsupport::OracleSha1Hex(message);
  REQUIRE(Sha1Hex(message) == expected);
  REQUIRE(Sha1HexWith(message, Sha1Build::kPortable) == expected);
  return 0;
}
