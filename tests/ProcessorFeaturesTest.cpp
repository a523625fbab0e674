// SPDX-License-Identifier: MIT
// Both readers of the processor's features, whichever one this program ships with:
// glibc's table (the Linux program) and the compiler's runtime (the Windows
// programs), each held against what this pass expects (ExpectedSha1Builds.h). Under
// each processor model that tests/cpu-models.sh runs, the Windows programs' reader
// is thus tested on Linux too.

#include <gtest/gtest.h>

#include "ExpectedSha1Builds.h"
#include "ProcessorFeatures.h"

namespace {

using objdigest::Sha1Build;
using objdigest::Sha1BuildName;

TEST(ProcessorFeatures, TheCompilersRuntimeAnswersAsTheProcessorsFlags) {
  for (const Sha1Build build : testsupport::kSha1BuildsSlowestFirst) {
    EXPECT_EQ(objdigest::Sha1BuildRunsByCompilerRuntime(build), testsupport::ExpectedToRun(build))
        << Sha1BuildName(build);
  }
}

#if defined(OBJDIGEST_GLIBC_CPU_FEATURES)
TEST(ProcessorFeatures, GlibcsTableAnswersAsTheProcessorsFlags) {
  for (const Sha1Build build : testsupport::kSha1BuildsSlowestFirst) {
    EXPECT_EQ(objdigest::Sha1BuildRunsByGlibcTable(build), testsupport::ExpectedToRun(build))
        << Sha1BuildName(build);
  }
}
#endif

}  // namespace
