// SPDX-License-Identifier: MIT
// The library's allocations, counted: this program replaces operator new and delete,
// which the shared library's calls reach too, so that what a call holds at its peak
// can be measured exactly, and so that one of its allocations can be made to fail.

#include <gtest/gtest.h>
#include <malloc.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#include "TestSupport.h"
#include "objdigest.h"

namespace {

// What the replaced operators count while `counting` is set; `failAt`, when above 0,
// is the number of the allocation that fails, counted from the start of the count.
struct Allocations {
  bool counting = false;
  long long live = 0, peak = 0;
  long count = 0, failAt = 0;
};
Allocations allocations;

void* Allocate(std::size_t size) {
  if (allocations.counting) {
    ++allocations.count;
    if (allocations.count == allocations.failAt) throw std::bad_alloc();
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (allocations.counting) {
    allocations.live += static_cast<long long>(::malloc_usable_size(block));
    if (allocations.live > allocations.peak) allocations.peak = allocations.live;
  }
  return block;
}

void Free(void* block) noexcept {
  if (block == nullptr) return;
  if (allocations.counting) allocations.live -= static_cast<long long>(::malloc_usable_size(block));
  std::free(block);
}

// Counted: runs call with every allocation counted, the fail-th failing when fail is
// above 0; the bytes that it held at its peak beyond what was held before it.
template <typename Call>
long long Counted(const Call& call, long fail = 0) {
  allocations = Allocations{true, 0, 0, 0, fail};
  call();
  allocations.counting = false;
  return allocations.peak;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }

namespace {

namespace fs = std::filesystem;

// OracleChecksum: the checksum line from libcrypto, fed the field text where it
// stands, then "SHA1D" and the data digest line.
std::string OracleChecksum(std::string_view fields, std::string_view dataDigest) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
  EVP_DigestUpdate(context, fields.data(), fields.size());
  EVP_DigestUpdate(context, "SHA1D", 5);
  EVP_DigestUpdate(context, dataDigest.data(), dataDigest.size());
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context, digest.data(), &length);
  EVP_MD_CTX_free(context);
  return testsupport::OracleBase64(objdigest::ByteString(digest.data(), digest.data() + length));
}

class LibraryAllocations : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::FreshDirectory(); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// A field text is hashed where it stands: the memory that a call holds beyond the
// caller's own text stays at a file's chunk and a few small strings, for a field of
// 1 MiB as of 256 MiB, in each of the calls that take one.
TEST_F(LibraryAllocations, AFieldTextOfAnySizeIsNeverCopied) {
  constexpr long long kBound = 256 << 10;
  const std::string data = "data";
  testsupport::WriteFileBytes(Path("data.bin"), data);
  const std::string dataDigest = testsupport::OracleSha1Base64(testsupport::BytesOf(data));
  for (const std::size_t size : {std::size_t{1} << 20, std::size_t{256} << 20}) {
    SCOPED_TRACE(size);
    std::string fields(size, 'F');
    fields.front() = 'A';
    fields.back() = 'Z';
    const std::string expected = dataDigest + "\r\n" + OracleChecksum(fields, dataDigest) + "\r\n";
    std::array<char, OBJDIGEST_RESULT_SIZE> result{};
    std::array<char, 256> message{};
    int status = -1;
    const long long bytes = Counted([&] {
      status = objdigest_digest_bytes(fields.data(), fields.size(), data.data(), data.size(),
                                      result.data(), message.data(), message.size(), nullptr);
    });
    EXPECT_EQ(status, OBJDIGEST_WRITTEN) << message.data();
    EXPECT_EQ(std::string(result.data()), expected);
    EXPECT_LE(bytes, kBound) << "objdigest_digest_bytes";
    std::printf("a field of %zu bytes: %lld bytes held at the peak\n", size, bytes);
    // The other two calls take the same path to the digest; the smaller field shows
    // a copy there as well as the larger one would.
    if (size > (std::size_t{1} << 20)) continue;
    const std::string path = Path("data.bin");
    result.fill('\0');
    EXPECT_LE(Counted([&] {
                status = objdigest_digest_file(fields.data(), fields.size(), path.c_str(),
                                               result.data(), message.data(), message.size(),
                                               nullptr);
              }),
              kBound)
        << "objdigest_digest_file";
    EXPECT_EQ(status, OBJDIGEST_WRITTEN) << message.data();
    EXPECT_EQ(std::string(result.data()), expected);
    std::array<char, OBJDIGEST_LINE_SIZE> checksum{};
    EXPECT_LE(Counted([&] {
                status = objdigest_checksum_line(fields.data(), fields.size(), dataDigest.data(),
                                                 checksum.data());
              }),
              kBound)
        << "objdigest_checksum_line";
    EXPECT_EQ(status, OBJDIGEST_WRITTEN);
    EXPECT_EQ(std::string(checksum.data()), OracleChecksum(fields, dataDigest));
  }
}

// Each allocation of a call failing in turn, the search's through a wildcard and
// through a literal path among them: status 2 and a report of memory every time,
// never the quiet 1 of a file that is not there, until the call needs no more and
// succeeds.
TEST_F(LibraryAllocations, EachFailingAllocationIsAFailureNeverAQuietReturn) {
  // The search matches a pattern against the names in the directory; the file then
  // opened is the path as given, which names a file here too.
  testsupport::WriteFileBytes(Path("data.bin"), "data");
  for (const std::string name : {"data.bin", "d*.bin", "da?a.b*"}) {
    SCOPED_TRACE(name);
    testsupport::WriteFileBytes(Path(name), "data");
    const std::string path = Path(name);
    long fail = 1;
    for (;; ++fail) {
      SCOPED_TRACE("allocation " + std::to_string(fail));
      std::array<char, OBJDIGEST_RESULT_SIZE> result{};
      std::array<char, 512> message{};
      int status = -1;
      Counted(
          [&] {
            status = objdigest_digest_file("F", 1, path.c_str(), result.data(), message.data(),
                                           message.size(), nullptr);
          },
          fail);
      if (allocations.count < fail) {
        EXPECT_EQ(status, OBJDIGEST_WRITTEN) << message.data();
        break;
      }
      ASSERT_EQ(status, OBJDIGEST_FAILED) << message.data();
      EXPECT_TRUE(std::string_view(message.data()).ends_with("out of memory")) << message.data();
    }
    std::printf("%s: %ld allocations, each failing in turn\n", name.c_str(), fail - 1);
    EXPECT_GT(fail, 3) << "the call was expected to allocate";
  }
}

}  // namespace
