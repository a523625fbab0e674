// SPDX-License-Identifier: MIT
// The stand-in oracle of the targets without libcrypto, held against libcrypto.

#include <gtest/gtest.h>

#include "ReferenceDigest.h"
#include "TestSupport.h"

using namespace objdigest;

namespace {

TEST(ReferenceDigest, AgreesWithLibcrypto) {
  for (std::size_t length = 0; length <= 300; ++length) {
    const ByteString data = testsupport::RandomBytes(length, static_cast<std::uint32_t>(length));
    const auto digest = reference::Sha1(data);
    ASSERT_EQ(ByteString(digest.begin(), digest.end()),
              testsupport::HexBytes(testsupport::OracleSha1Hex(data)))
        << "length " << length;
    ASSERT_EQ(reference::Base64(data.data(), data.size()), testsupport::OracleBase64(data))
        << "length " << length;
  }
}

}  // namespace
