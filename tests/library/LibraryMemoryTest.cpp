// SPDX-License-Identifier: MIT
// The library when memory runs out inside a call: status 2 and the program's report,
// an empty result, and every call after it answering again. This program replaces
// the global operator new, which the library's allocations reach too (through the
// shared library's dynamic symbols, or linked in with the archive on Windows), so
// that an allocation fails where a test says.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#if defined(_WIN32)
#include <cwchar>
#endif

#include "Platform.h"
#include "TestSupport.h"
#include "objdigest.h"

namespace {

// The allocations to refuse: none while `armed` is false; else every allocation
// after the first `allowed`, and every one of at least `largest` bytes.
struct Refusal {
  bool armed = false;
  long allowed = 0;
  std::size_t largest = 0;
};
Refusal refusal;

bool Refused(std::size_t size) {
  if (!refusal.armed) return false;
  if (size >= refusal.largest) return true;
  if (refusal.allowed == 0) return true;
  --refusal.allowed;
  return false;
}

}  // namespace

// The replacements, on malloc and free, the array forms too, which a sanitizer's
// runtime would otherwise answer itself; not inlined, so that a caller's delete is
// seen to end what its new began.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (Refused(size)) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) { return operator new(size); }

__attribute__((noinline)) void operator delete(void* block) noexcept { std::free(block); }
__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
__attribute__((noinline)) void operator delete[](void* block) noexcept { std::free(block); }
__attribute__((noinline)) void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

namespace fs = std::filesystem;
using testsupport::BytesOf;
using testsupport::ExpectedResult;
using testsupport::Quoted;

// A field text longer than any string holds without allocating.
const std::string kFields = "Creator=\"someone@example.com\" Size=\"" + std::string(200, '7') + "\"";
constexpr char kJunk = '\x5A';
// Every allocation refused, and every one of the data file's chunk or more.
constexpr Refusal kNoMemory{true, 0, 0}, kNoChunk{true, LONG_MAX, objdigest::kReadChunkBytes};

// Exhausted: runs call with the allocations that `refused` refuses.
template <typename Call>
void Exhausted(const Refusal& refused, const Call& call) {
  refusal = refused;
  call();
  refusal = {};
}

class LibraryMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::FreshDirectory();
    data_ = (dir_ / "data.bin").string();
    testsupport::WriteFileBytes(data_, "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Answer: a call's status, result and report.
  struct Answer {
    int status;
    std::string result, message;
    std::size_t length;
  };
  // Digest: objdigest_digest_file on the data file, or objdigest_digest_bytes on its
  // bytes, with the allocations that `refused` refuses.
  Answer Digest(bool file, const Refusal& refused) const {
    std::array<char, OBJDIGEST_RESULT_SIZE> result;
    std::array<char, 512> message;
    result.fill(kJunk);
    message.fill(kJunk);
    Answer answer{-1, "", "", 0};
    Exhausted(refused, [&] {
      answer.status =
          file ? objdigest_digest_file(kFields.data(), kFields.size(), data_.c_str(),
                                       result.data(), message.data(), message.size(),
                                       &answer.length)
               : objdigest_digest_bytes(kFields.data(), kFields.size(), "data", 4, result.data(),
                                        message.data(), message.size(), &answer.length);
    });
    answer.result.assign(result.data(), std::string_view(result.data(), result.size()).find('\0'));
    answer.message.assign(message.data(),
                          std::string_view(message.data(), message.size()).find('\0'));
    return answer;
  }

  fs::path dir_;
  std::string data_;
};

// Memory that runs out at a call's first allocation, before any file is looked at:
// status 2 with the program's own report, "out of memory", an empty result; the
// next call, with memory, answers.
TEST_F(LibraryMemory, RunningOutIsStatus2OutOfMemory) {
  const std::string expected = ExpectedResult(kFields, BytesOf("data"));
  for (const bool file : {true, false}) {
    SCOPED_TRACE(file ? "file" : "bytes");
    const Answer answer = Digest(file, kNoMemory);
    EXPECT_EQ(answer.status, OBJDIGEST_FAILED);
    EXPECT_EQ(answer.message, "out of memory");
    EXPECT_EQ(answer.length, answer.message.size());
    EXPECT_EQ(answer.result, "");
    const Answer after = Digest(file, Refusal{});
    EXPECT_EQ(after.status, OBJDIGEST_WRITTEN) << after.message;
    EXPECT_EQ(after.result, expected);
  }

  const std::string line = expected.substr(0, OBJDIGEST_LINE_SIZE - 1);
  std::array<char, OBJDIGEST_LINE_SIZE> checksum;
  checksum.fill(kJunk);
  int status = -1;
  Exhausted(kNoMemory, [&] {
    status = objdigest_checksum_line(kFields.data(), kFields.size(), line.data(), checksum.data());
  });
  EXPECT_EQ(status, OBJDIGEST_FAILED);
  EXPECT_EQ(checksum[0], '\0');

#if defined(_WIN32)
  // The wide report, whose own conversion finds no memory either.
  const std::wstring wide = (dir_ / "data.bin").wstring();
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  std::array<wchar_t, 64> message;
  result.fill(kJunk);
  message.fill(L'Z');
  std::size_t length = 0;
  Exhausted(kNoMemory, [&] {
    status = objdigest_digest_file_w(kFields.data(), kFields.size(), wide.c_str(), result.data(),
                                     message.data(), message.size(), &length);
  });
  EXPECT_EQ(status, OBJDIGEST_FAILED);
  EXPECT_EQ(std::wstring(message.data()), L"out of memory");
  EXPECT_EQ(length, std::wcslen(L"out of memory"));
  EXPECT_EQ(result[0], '\0');
#endif
}

// Memory that runs out for the chunk that the data file is read into: the
// program's report, which names the file.
TEST_F(LibraryMemory, RunningOutForTheChunkNamesTheFile) {
  const Answer answer = Digest(true, kNoChunk);
  EXPECT_EQ(answer.status, OBJDIGEST_FAILED);
  EXPECT_EQ(answer.message, "cannot read " + Quoted(data_) + ": out of memory");
  EXPECT_EQ(answer.result, "");
}

}  // namespace
