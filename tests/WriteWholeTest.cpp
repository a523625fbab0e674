// SPDX-License-Identifier: MIT
// WriteWhole, the write loop of both systems, with write calls that the system
// seldom gives: short ones, and one that writes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "WriteWhole.h"

using namespace objdigest;

namespace {

// Every size from 1 to 20 bytes through calls that write at most 1 to 9 bytes each:
// the last byte, and the last few, come through a short write as surely as the rest.
TEST(WriteWhole, WritesEveryByteInOrderThroughShortWrites) {
  constexpr std::size_t kMost = 8;
  const std::string all = "0123456789abcdefghij";
  for (std::size_t size = 1; size <= all.size(); ++size) {
    for (std::size_t perWrite = 1; perWrite <= 9; ++perWrite) {
      SCOPED_TRACE("size " + std::to_string(size) + ", at most " + std::to_string(perWrite) +
                   " bytes per write");
      const std::string bytes = all.substr(0, size);
      std::string written;
      std::vector<std::size_t> asked;
      WriteWhole(bytes, kMost, "out.txt", [&](const char* data, std::size_t count) {
        asked.push_back(count);
        const std::size_t wrote = std::min(count, perWrite);
        written.append(data, wrote);
        return wrote;
      });
      EXPECT_EQ(written, bytes);
      // Each call asks for what is left, up to kMost: never past the end, never less.
      std::size_t done = 0;
      for (const std::size_t count : asked) {
        EXPECT_EQ(count, std::min(kMost, size - done));
        done += std::min(count, perWrite);
      }
    }
  }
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

// A write that puts all but the last byte and then nothing, with one byte left, and a
// one-byte buffer whose first write puts nothing: a failure at the first write of no
// bytes, whatever is left.
TEST(WriteWhole, AWriteThatWritesNothingOfTheLastByteIsAFailure) {
  for (const std::string_view bytes : {"0", "01", "0123456789"}) {
    for (const std::size_t most : {std::size_t{1}, std::size_t{8}, std::size_t{16}}) {
      SCOPED_TRACE(std::to_string(bytes.size()) + " bytes, at most " + std::to_string(most) +
                   " bytes per write");
      std::size_t done = 0;
      int calls = 0;
      try {
        WriteWhole(bytes, most, "out.txt", [&](const char*, std::size_t count) {
          // A loop that tried again would end here instead of spinning for ever.
          if (++calls > 100) throw std::logic_error("the write was tried again and again");
          const std::size_t wrote = std::min(count, bytes.size() - 1 - done);
          done += wrote;
          return wrote;
        });
        ADD_FAILURE() << "a write that made no progress went unreported";
      } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "cannot write 'out.txt': the write made no progress");
      } catch (const std::logic_error& failure) {
        ADD_FAILURE() << failure.what();
      }
      EXPECT_EQ(done, bytes.size() - 1);
    }
  }
}

}  // namespace
