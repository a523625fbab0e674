// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_TESTS_SHA1BUILDTEST_H_
#define OBJDIGEST_TESTS_SHA1BUILDTEST_H_

// Tests that run once for each build of the SHA-1 compression, skipped with a message
// where this processor lacks what that build needs.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ExpectedSha1Builds.h"
#include "Sha1Dispatch.h"

namespace objdigest {

// PrintTo: a build by its name in GoogleTest's messages (found beside Sha1Build).
inline void PrintTo(Sha1Build build, std::ostream* out) { *out << Sha1BuildName(build); }

}  // namespace objdigest

namespace testsupport {

using objdigest::Sha1Build;
using objdigest::Sha1BuildName;
using objdigest::Sha1BuildRuns;

class Sha1BuildTest : public ::testing::TestWithParam<Sha1Build> {
 protected:
  // A build runs exactly where this pass expects it to (ExpectedSha1Builds.h): one
  // that the dispatch wrongly refuses fails here instead of skipping its tests.
  void SetUp() override {
    const bool expected = ExpectedToRun(GetParam());
    ASSERT_EQ(Sha1BuildRuns(GetParam()), expected)
        << "whether the " << Sha1BuildName(GetParam()) << " build runs here";
    if (!expected) {
      GTEST_SKIP() << "this processor lacks the " << Sha1BuildName(GetParam())
                   << " build's features";
    }
  }
};

// EachSha1Build: the builds that this target has (ExpectedSha1Builds.h).
inline auto EachSha1Build() { return ::testing::ValuesIn(kSha1BuildsSlowestFirst); }

// Sha1BuildTestName: the build's name as a test name may hold it ("sse41").
inline std::string Sha1BuildTestName(const ::testing::TestParamInfo<Sha1Build>& test) {
  std::string name = Sha1BuildName(test.param);
  std::erase(name, '.');
  return name;
}

}  // namespace testsupport

#endif  // OBJDIGEST_TESTS_SHA1BUILDTEST_H_
