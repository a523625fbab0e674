// SPDX-License-Identifier: MIT
// WriteWhole, the write loop of both systems, with write calls that the system
// seldom gives: short ones, and one that writes nothing.

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "WriteWhole.h"

using namespace objdigest;

namespace {

TEST(WriteWhole, WritesEveryByteInOrderThroughShortWrites) {
  const std::string bytes = "0123456789abcdefghij";
  std::string written;
  std::vector<std::size_t> asked;
  WriteWhole(bytes, 8, "out.txt", [&](const char* data, std::size_t count) {
    asked.push_back(count);
    const std::size_t wrote = std::min<std::size_t>(count, 3);
    written.append(data, wrote);
    return wrote;
  });
  EXPECT_EQ(written, bytes);
  for (const std::size_t count : asked) EXPECT_LE(count, 8u);
  EXPECT_EQ(asked.size(), 7u);
}

TEST(WriteWhole, AnEmptyBufferCallsNothing) {
  int calls = 0;
  WriteWhole("", 8, "out.txt", [&](const char*, std::size_t) {
    ++calls;
    return std::size_t{0};
  });
  EXPECT_EQ(calls, 0);
}

TEST(WriteWhole, AWriteThatWritesNothingIsAFailureAtOnce) {
  int calls = 0;
  try {
    WriteWhole("0123456789", 8, "out.txt", [&](const char*, std::size_t count) {
      // A loop that tried again would end here instead of spinning for ever.
      if (++calls > 10) throw std::logic_error("the write was tried again and again");
      return calls == 1 ? count : std::size_t{0};
    });
    ADD_FAILURE() << "a write that made no progress went unreported";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "cannot write 'out.txt': the write made no progress");
  }
  EXPECT_EQ(calls, 2);  // no retry
}

}  // namespace
