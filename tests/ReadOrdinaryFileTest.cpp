// SPDX-License-Identifier: MIT
// ReadOrdinaryFile on every system: the whole content in chunks, and a file that
// changes between two chunks as a failure. The change is made from the chunk sink
// itself, after the first chunk, so that nothing races a timer. Platform-neutral:
// std::filesystem and streams only, so that the same cases hold the POSIX and the
// Windows implementation.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "Platform.h"
#include "TestSupport.h"

using namespace objdigest;

namespace {

namespace fs = std::filesystem;

// Utf8: a path as the platform services take it.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class ReadOrdinaryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::FreshDirectory();
    data_ = dir_ / "data.bin";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // WriteData: a data file of `length` bytes that no two chunks share.
  std::string WriteData(std::size_t length) {
    const ByteString bytes = testsupport::RandomBytes(length, 15);
    const std::string text(bytes.begin(), bytes.end());
    testsupport::WriteFileBytes(data_, text);
    return text;
  }

  // Read: what ReadOrdinaryFile hands over, calling afterFirst once the first chunk
  // has been taken; the size of each chunk goes to chunks.
  template <typename AfterFirst>
  std::string Read(std::vector<std::size_t>& chunks, AfterFirst afterFirst) {
    std::string content;
    ReadOrdinaryFile(Utf8(data_), [&](const std::uint8_t* bytes, std::size_t count) {
      content.append(reinterpret_cast<const char*>(bytes), count);
      chunks.push_back(count);
      if (chunks.size() == 1) afterFirst();
    });
    return content;
  }

  // ExpectChangedWhileRead: reading the data file, with change made after the first
  // chunk, is the failure that names the file and says it changed.
  template <typename Change>
  void ExpectChangedWhileRead(Change change) {
    std::vector<std::size_t> chunks;
    try {
      Read(chunks, change);
      ADD_FAILURE() << "a file changed while it was read gave a content";
    } catch (const std::runtime_error& failure) {
      const std::string what = failure.what();
      EXPECT_EQ(what.rfind("cannot read '", 0), 0u) << what;
      EXPECT_NE(what.find("data.bin': the file changed while it was read"), std::string::npos)
          << what;
    }
    EXPECT_GE(chunks.size(), 1u);
  }

  fs::path dir_, data_;
};

TEST_F(ReadOrdinaryFileTest, GivesEveryByteToTheEndInChunksOfAtMostTheChunkSize) {
  for (const std::size_t length :
       {std::size_t{0}, std::size_t{1}, kReadChunkBytes - 1, kReadChunkBytes, kReadChunkBytes + 1,
        2 * kReadChunkBytes + 1000}) {
    const std::string written = WriteData(length);
    std::vector<std::size_t> chunks;
    EXPECT_EQ(Read(chunks, [] {}), written) << length;
    std::size_t total = 0;
    for (const std::size_t count : chunks) {
      EXPECT_GT(count, 0u) << length;
      EXPECT_LE(count, kReadChunkBytes) << length;
      total += count;
    }
    EXPECT_EQ(total, length);
    EXPECT_GE(chunks.size(), (length + kReadChunkBytes - 1) / kReadChunkBytes) << length;
  }
}

TEST_F(ReadOrdinaryFileTest, AFileRewrittenWhileItIsReadIsAFailure) {
  const std::string written = WriteData(2 * kReadChunkBytes + 1000);
  const fs::file_time_type modified = fs::last_write_time(data_);
  ExpectChangedWhileRead([&] {
    // The same length, other bytes, and a modification time that differs for certain
    // (a file system's clock may be coarser than two writes).
    std::fstream file(data_, std::ios::binary | std::ios::in | std::ios::out);
    const std::string other(written.size(), 'x');
    file.write(other.data(), static_cast<std::streamsize>(other.size()));
    file.close();
    fs::last_write_time(data_, modified + std::chrono::seconds(10));
  });
}

TEST_F(ReadOrdinaryFileTest, AFileAppendedToWhileItIsReadIsAFailure) {
  WriteData(2 * kReadChunkBytes + 1000);
  ExpectChangedWhileRead([&] {
    std::ofstream file(data_, std::ios::binary | std::ios::app);
    file << "appended";
  });
}

TEST_F(ReadOrdinaryFileTest, AFileTruncatedWhileItIsReadIsAFailure) {
  WriteData(2 * kReadChunkBytes + 1000);
  ExpectChangedWhileRead([&] { fs::resize_file(data_, 10); });
}

TEST_F(ReadOrdinaryFileTest, AMissingFileIsAFailureThatNamesIt) {
  std::vector<std::size_t> chunks;
  try {
    Read(chunks, [] {});
    ADD_FAILURE() << "a missing file gave a content";
  } catch (const std::system_error& failure) {
    EXPECT_EQ(std::string(failure.what()).rfind("cannot open '", 0), 0u) << failure.what();
  }
  EXPECT_TRUE(chunks.empty());
}

}  // namespace
