// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Module4.h"
#include "Sha1BuildTest.h"
#include "TestSupport.h"

using namespace objdigest;

namespace {

using testsupport::OracleSha1Hex;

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

// Each build of the compression, on every processor that runs it.
using Sha1Builds = testsupport::Sha1BuildTest;

// Every length from 0 to 300 bytes crosses the padding edges of one to five blocks:
// 55 and 56 (one block or two), 63, 64, 65, 119, 120, 127, 128, 129 and so on.
TEST_P(Sha1Builds, MatchTheOracleAroundEveryBlockEdge) {
  for (std::size_t length = 0; length <= 300; ++length) {
    const ByteString message = testsupport::PatternBytes(length);
    ASSERT_EQ(Sha1HexWith(message, GetParam()), OracleSha1Hex(message)) << "length " << length;
  }
}

TEST_P(Sha1Builds, MatchTheOracleOnLargeRandomInputs) {
  for (const std::size_t length :
       {std::size_t{4096}, std::size_t{65536 + 55}, std::size_t{(1u << 20) + 7}}) {
    const ByteString message = testsupport::RandomBytes(length, static_cast<std::uint32_t>(length));
    ASSERT_EQ(Sha1HexWith(message, GetParam()), OracleSha1Hex(message)) << "length " << length;
  }
}

INSTANTIATE_TEST_SUITE_P(EachBuild, Sha1Builds, testsupport::EachSha1Build(),
                         testsupport::Sha1BuildTestName);

TEST(Sha1Hex, UsesTheFastestBuildThatRunsHere) {
  const Sha1Build chosen = FastestSha1Build();
  std::printf("Sha1Hex uses the %s build on this processor\n", Sha1BuildName(chosen));
  RecordProperty("sha1_build", Sha1BuildName(chosen));
  EXPECT_TRUE(Sha1BuildRuns(chosen));
  EXPECT_EQ(chosen == Sha1Build::kAvx2, Sha1BuildRuns(Sha1Build::kAvx2));
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_NE(chosen, Sha1Build::kPortable) << "every x86 that runs this program runs the SSE2 build";
#endif
  const ByteString message = testsupport::PatternBytes(1000);
  EXPECT_EQ(Sha1Hex(message), Sha1HexWith(message, chosen));
}

// The runner names the build that the dispatcher must choose here
// (OBJDIGEST_EXPECTED_SHA1_BUILD): in each pass under a processor model, which names
// the model too (OBJDIGEST_CPU_MODEL), under wine from the host's own processor, and
// on targets with the portable build alone. A pass that names a model and no build
// fails, so that a pass cannot lose its check unnoticed; natively, with neither
// given, there is nothing to hold the choice against.
TEST(FastestSha1Build, IsTheBuildThatThisPassExpects) {
  const char* model = std::getenv("OBJDIGEST_CPU_MODEL");
  const char* expected = std::getenv("OBJDIGEST_EXPECTED_SHA1_BUILD");
  if (expected == nullptr || *expected == '\0') {
    if (model != nullptr) {
      FAIL() << "processor model " << model << " given without an expected build";
    }
    GTEST_SKIP() << "no expected build given (OBJDIGEST_EXPECTED_SHA1_BUILD)";
  }
  EXPECT_STREQ(Sha1BuildName(FastestSha1Build()), expected)
      << "processor model " << (model != nullptr ? model : "(none given)");
}

TEST(Sha1Hex, LeavesTheMessageUnchangedAndRepeats) {
  const ByteString message = testsupport::PatternBytes(130);
  const ByteString copy = message;
  const std::string first = Sha1Hex(message);
  EXPECT_EQ(Sha1Hex(message), first);
  EXPECT_EQ(message, copy);
}

}  // namespace
