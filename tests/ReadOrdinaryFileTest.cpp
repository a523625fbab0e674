// SPDX-License-Identifier: MIT
// ReadOrdinaryFile on every system: the whole content in chunks, and a file that
// changes between two chunks as a failure. The change is made from the chunk sink
// itself, after the first chunk, so that nothing races a timer. Platform-neutral:
// std::filesystem and streams, so that the same cases hold the POSIX and the Windows
// implementation; only a file's change time and putting its modification time back
// exactly take each system's own calls.

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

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

// Stamp: a file time as the system keeps it, in whole seconds and the rest (POSIX:
// nanoseconds; Windows: 100-nanosecond intervals).
struct Stamp {
  std::int64_t seconds, rest;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

std::string Text(const Stamp& stamp) {
  return std::to_string(stamp.seconds) + " s + " + std::to_string(stamp.rest);
}

// FileTimes: a file's modification time and its change time, which no caller can set.
struct FileTimes {
  Stamp modified, changed;
};

#if defined(_WIN32)
constexpr std::int64_t kIntervalsPerSecond = 10'000'000;

Stamp StampOf(const LARGE_INTEGER& time) {
  return {time.QuadPart / kIntervalsPerSecond, time.QuadPart % kIntervalsPerSecond};
}

// TimesOf: LastWriteTime and ChangeTime, as GetFileInformationByHandleEx gives them.
FileTimes TimesOf(const fs::path& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  FILE_BASIC_INFO basic{};
  const bool looked = file != INVALID_HANDLE_VALUE &&
                      ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  if (!looked) throw std::runtime_error("cannot look at " + path.string());
  return {StampOf(basic.LastWriteTime), StampOf(basic.ChangeTime)};
}

// RewriteKeepingTheModificationTime: bytes written over the file's start through a
// handle of its own, whose last-write time is then set back to `modified` with
// SetFileTime, as copying tools do.
void RewriteKeepingTheModificationTime(const fs::path& path, const std::string& bytes,
                                       const Stamp& modified) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const std::int64_t intervals = modified.seconds * kIntervalsPerSecond + modified.rest;
  FILETIME original{static_cast<DWORD>(intervals & 0xFFFFFFFF),
                    static_cast<DWORD>(intervals >> 32)};
  DWORD put = 0;
  const bool done =
      file != INVALID_HANDLE_VALUE &&
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
      put == bytes.size() && ::SetFileTime(file, nullptr, nullptr, &original);
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  if (!done) throw std::runtime_error("cannot rewrite " + path.string());
}
#else
Stamp StampOf(const struct timespec& time) { return {time.tv_sec, time.tv_nsec}; }

// TimesOf: st_mtim and st_ctim.
FileTimes TimesOf(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) throw std::runtime_error("cannot stat " + path.string());
  return {StampOf(status.st_mtim), StampOf(status.st_ctim)};
}

// RewriteKeepingTheModificationTime: bytes written over the file's start, and its
// modification time then set back to `modified` with utimensat, as cp -p, rsync -t
// and touch -r do; the access time is left as it is.
void RewriteKeepingTheModificationTime(const fs::path& path, const std::string& bytes,
                                       const Stamp& modified) {
  {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot rewrite " + path.string());
  }
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(modified.seconds), modified.rest}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the times of " + path.string());
  }
}
#endif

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

// A rewrite whose modification time is then put back exactly, as copying tools do:
// the change time alone shows it. It moves by less than a second (the case is made
// once more should a second begin in between), so that a comparison that left out
// the change time, or its fraction of a second, would miss it.
TEST_F(ReadOrdinaryFileTest, ARewriteWithItsModificationTimePutBackIsAFailure) {
  // A change time may keep its value for one tick of the system's clock: the rewrite
  // is made again until it moves, this many times at most.
  constexpr int kMostRewrites = 100000;
  constexpr int kMostCases = 5;
  for (int made = 1;; ++made) {
    const std::string written = WriteData(2 * kReadChunkBytes + 1000);
    const FileTimes before = TimesOf(data_);
    FileTimes after = before;
    ExpectChangedWhileRead([&] {
      for (int rewrites = 0; rewrites < kMostRewrites && after.changed == before.changed;
           ++rewrites) {
        RewriteKeepingTheModificationTime(data_, std::string(written.size(), 'x'), before.modified);
        after = TimesOf(data_);
      }
    });
    ASSERT_TRUE(after.modified == before.modified)
        << "the modification time was not put back: " << Text(after.modified) << " for "
        << Text(before.modified);
    ASSERT_FALSE(after.changed == before.changed) << "the change time never moved";
    if (after.changed.seconds == before.changed.seconds) break;
    ASSERT_LT(made, kMostCases) << "every rewrite began a second of its own";
  }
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
