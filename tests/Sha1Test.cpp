#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Module4.h"
#include "TestSupport.h"

namespace {

using testsupport::OpenSslSha1Hex;

TEST(Sha1Hex, MatchesFips180Vectors) {
  struct Case {
    std::string message, digest;
  };
  const std::array<Case, 4> kCases{
      {{"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
       {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
       {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
        "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
       {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message.size());
    EXPECT_EQ(Sha1Hex(BytesOf(c.message)), c.digest);
  }
}

// Every length from 0 to 300 bytes crosses the padding edges of one to five blocks:
// 55 and 56 (one block or two), 63, 64, 65, 119, 120, 127, 128, 129 and so on.
TEST(Sha1Hex, MatchesOpenSslAroundEveryBlockEdge) {
  for (std::size_t length = 0; length <= 300; ++length) {
    const ByteString message = testsupport::PatternBytes(length);
    ASSERT_EQ(Sha1Hex(message), OpenSslSha1Hex(message)) << "length " << length;
  }
}

TEST(Sha1Hex, MatchesOpenSslOnLargeRandomInputs) {
  for (const std::size_t length :
       {std::size_t{4096}, std::size_t{65536 + 55}, std::size_t{(1u << 20) + 7}}) {
    const ByteString message = testsupport::RandomBytes(length, static_cast<std::uint32_t>(length));
    ASSERT_EQ(Sha1Hex(message), OpenSslSha1Hex(message)) << "length " << length;
  }
}

// The processor-specific build and the portable one must agree bit for bit.
TEST(Sha1Hex, PortableBuildGivesTheSameDigests) {
  for (const std::size_t length :
       {std::size_t{0}, std::size_t{55}, std::size_t{64}, std::size_t{1000}, std::size_t{100003}}) {
    const ByteString message = testsupport::RandomBytes(length, 7);
    ASSERT_EQ(Sha1HexPortable(message), OpenSslSha1Hex(message)) << "length " << length;
  }
}

TEST(Sha1Hex, LeavesTheMessageUnchangedAndRepeats) {
  const ByteString message = testsupport::PatternBytes(130);
  const ByteString copy = message;
  const std::string first = Sha1Hex(message);
  EXPECT_EQ(Sha1Hex(message), first);
  EXPECT_EQ(message, copy);
}

}  // namespace
