// SPDX-License-Identifier: MIT
// Every build of Sha1Hex that this processor runs, against OpenSSL on arbitrary input.

#include <cstddef>
#include <cstdint>

#include "../tests/TestSupport.h"
#include "FuzzSupport.h"
#include "Module4.h"

using namespace objdigest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteString message(data, data + size);
  const std::string expected = testsupport::OracleSha1Hex(message);
  for (const Sha1Build build :
       {Sha1Build::kPortable, Sha1Build::kSse2, Sha1Build::kSse41, Sha1Build::kAvx2,
        Sha1Build::kAdvSimd}) {
    if (Sha1BuildRuns(build)) REQUIRE(Sha1HexWith(message, build) == expected);
  }
  return 0;
}
