// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "ExpectedSha1Builds.h"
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
  const ByteString message = testsupport::PatternBytes(1000);
  EXPECT_EQ(Sha1Hex(message), Sha1HexWith(message, chosen));
}

// The fastest build that this pass expects (ExpectedSha1Builds.h): the runner's, or
// the one that the processor's flags allow, as the tests read them. A pass under a
// processor model must name its build, so that the model's known set, and not only
// the flags read here, decides. On x86 the processor's flags, as the tests read them,
// name that build too: where the runner names it, under each processor model, this
// holds the tests' own reading of CPUID and XGETBV against the model's known set.
TEST(FastestSha1Build, IsTheBuildThatThisPassExpects) {
  const char* model = std::getenv("OBJDIGEST_CPU_MODEL");
  if (model != nullptr) {
    ASSERT_TRUE(testsupport::RunnersFastestSha1Build().has_value())
        << "processor model " << model << " given without an expected build";
  }
  const char* expected = Sha1BuildName(testsupport::ExpectedFastestSha1Build());
  const char* where = model != nullptr ? model : "(none given)";
  EXPECT_STREQ(Sha1BuildName(FastestSha1Build()), expected) << "processor model " << where;
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_STREQ(Sha1BuildName(testsupport::FastestBuildByTheProcessorsFlags()), expected)
      << "the processor's flags, under processor model " << where;
#endif
}

// Every build whose features the processor has runs, and no other: a build that
// wrongly "does not run" fails here.
TEST(Sha1BuildRuns, EveryBuildWhoseFeaturesTheProcessorHas) {
  for (const Sha1Build build : testsupport::kSha1BuildsSlowestFirst) {
    EXPECT_EQ(Sha1BuildRuns(build), testsupport::ExpectedToRun(build)) << Sha1BuildName(build);
  }
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_TRUE(Sha1BuildRuns(Sha1Build::kSse2)) << "every x86 that runs this program has SSE2";
#endif
}

TEST(Sha1Hex, LeavesTheMessageUnchangedAndRepeats) {
  const ByteString message = testsupport::PatternBytes(130);
  const ByteString copy = message;
  const std::string first = Sha1Hex(message);
  EXPECT_EQ(Sha1Hex(message), first);
  EXPECT_EQ(message, copy);
}

}  // namespace
