// SPDX-License-Identifier: MIT
// The library on large files: the memory of a call stays that of a small file's, as
// the program's does, and a file past 4 GiB digests exactly. Each test is its own
// process, so that its peak memory is its own.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "objdigest.h"

namespace {

namespace fs = std::filesystem;

using testsupport::OracleResultOfZeros;

class LibraryLarge : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::FreshDirectory(); }
  void TearDown() override { fs::remove_all(dir_); }

  // Sparse: the path of a new file of `size` zero bytes that takes no room on disk.
  std::string Sparse(const std::string& name, std::uintmax_t size) const {
    const fs::path path = dir_ / name;
    testsupport::SparseFile(path, size);
    return path.string();
  }

  static std::string Digest(const std::string& path) {
    std::array<char, OBJDIGEST_RESULT_SIZE> result{};
    std::array<char, 512> message{};
    const int status = objdigest_digest_file("f", 1, path.c_str(), result.data(), message.data(),
                                             message.size(), nullptr);
    return status == OBJDIGEST_WRITTEN ? std::string(result.data()) : std::string(message.data());
  }

  static long PeakKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  }

  fs::path dir_;
};

// A 512 MiB file takes no more memory than a 1-byte one: the call reads in chunks.
TEST_F(LibraryLarge, MemoryStaysTheSameForA512MiBFile) {
  constexpr std::uintmax_t kLarge = std::uintmax_t{512} << 20;
  constexpr long kSlackKiB = 1024;
  const std::string small = Sparse("small.bin", 1), large = Sparse("large.bin", kLarge);
  EXPECT_EQ(Digest(small), OracleResultOfZeros("f", 1));
  const long afterSmall = PeakKiB();
  EXPECT_EQ(Digest(large), OracleResultOfZeros("f", kLarge));
  const long afterLarge = PeakKiB();
  std::printf("peak memory: %ld KiB after 1 byte, %ld KiB after 512 MiB\n", afterSmall, afterLarge);
  EXPECT_LE(afterLarge, afterSmall + kSlackKiB);
}

// A file of 4 GiB + 5 bytes, past any 32-bit count of bytes or bits.
TEST_F(LibraryLarge, AFilePast4GiBDigestsExactly) {
  constexpr std::uintmax_t kSize = (std::uintmax_t{4} << 30) + 5;
  EXPECT_EQ(Digest(Sparse("large.bin", kSize)), OracleResultOfZeros("f", kSize));
}

}  // namespace
