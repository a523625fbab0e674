// Sha1Hex, in both builds of the compression, against OpenSSL on arbitrary input.

#include <cstddef>
#include <cstdint>

#include "../tests/TestSupport.h"
#include "FuzzSupport.h"
#include "Module4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteString message(data, data + size);
  const std::string expected = testsupport::OpenSslSha1Hex(message);
  REQUIRE(Sha1Hex(message) == expected);
  REQUIRE(Sha1HexPortable(message) == expected);
  return 0;
}
