// SPDX-License-Identifier: MIT
// The incremental digest (objdigest_hasher) held against one call of
// objdigest_digest_bytes over the concatenation and against the oracle: every split
// of the data, with every build of the compression; a state finished more than once,
// forked by memcpy, copied to another thread; its refusals; and the C++ face's class.
// Linked with the archive, whose internal start with a chosen build
// (LibraryHasher.h) the shared library does not export.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "LibraryHasher.h"
#include "Sha1BuildTest.h"
#include "TestSupport.h"
#include "objdigest.h"
#include "objdigest.hpp"

namespace {

using objdigest::ByteString;
using testsupport::ExpectedResult;

constexpr std::string_view kFields = "Creator=\"someone@example.com\" Size=\"57\"";
// A byte that no result, message or NUL is, for buffers filled before a call.
constexpr char kJunk = '\x5A';

// Finished: what objdigest_hasher_finish gave.
struct Finished {
  int status;
  std::string result, message;
  std::size_t messageLength;
};

Finished Finish(const objdigest_hasher* hasher, std::string_view fields) {
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  std::array<char, 256> message;
  result.fill(kJunk);
  message.fill(kJunk);
  std::size_t length = 12345;
  const int status = objdigest_hasher_finish(hasher, fields.data(), fields.size(), result.data(),
                                             message.data(), message.size(), &length);
  return {status, result.data(), message.data(), length};
}

// OneCall: objdigest_digest_bytes's result over the whole data.
std::string OneCall(std::string_view fields, const ByteString& data) {
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  result.fill(kJunk);
  EXPECT_EQ(objdigest_digest_bytes(fields.data(), fields.size(), data.data(), data.size(),
                                   result.data(), nullptr, 0, nullptr),
            OBJDIGEST_WRITTEN);
  return result.data();
}

// Pieces: the sizes of the pieces that a pattern cuts `size` bytes into, in order;
// a size of 0 is an empty piece.
using Pieces = std::vector<std::size_t>;

Pieces Whole(std::size_t size) { return {size}; }

Pieces Regular(std::size_t size, std::size_t piece) {
  Pieces pieces;
  for (std::size_t at = 0; at < size; at += piece) pieces.push_back(std::min(piece, size - at));
  return pieces;
}

// RandomPieces: pieces of 0 to a few blocks in a seeded order, so that a block is
// completed from the carried tail, from the middle of a piece or not at all, with an
// empty piece between others; long data gets longer pieces, so that the test stays
// short.
Pieces RandomPieces(std::size_t size, std::uint32_t seed) {
  std::mt19937 generator(seed);
  const std::size_t most = size > 100000 ? 9000 : 200;
  Pieces pieces;
  for (std::size_t at = 0; at < size;) {
    const std::size_t piece = std::min<std::size_t>(generator() % most, size - at);
    pieces.push_back(piece);
    if (generator() % 4 == 0) pieces.push_back(0);
    at += piece;
  }
  return pieces;
}

// Add: the data to the state, cut into the pieces; an empty piece once with NULL data.
void Add(objdigest_hasher* hasher, const ByteString& data, const Pieces& pieces) {
  std::size_t at = 0;
  bool nullPassed = false;
  for (const std::size_t piece : pieces) {
    const std::uint8_t* bytes = data.data() + at;
    if (piece == 0 && !nullPassed) {
      bytes = nullptr;
      nullPassed = true;
    }
    ASSERT_EQ(objdigest_hasher_update(hasher, bytes, piece), OBJDIGEST_WRITTEN);
    at += piece;
  }
  ASSERT_EQ(at, data.size());
}

using LibraryHasher = testsupport::Sha1BuildTest;

// Every size of the table, cut by every pattern, gives the one-call result, which
// is the oracle's: the carried tail of a block (63 and 65 bytes), whole blocks (64),
// the one-byte pieces that fill a block byte by byte, random cuts with empty pieces.
TEST_P(LibraryHasher, AnySplitGivesTheOneCallResult) {
  constexpr std::array<std::size_t, 8> kSizes{0, 1, 63, 64, 65, 4096, 65536 + 1, 1 << 20};
  for (const std::size_t size : kSizes) {
    const ByteString data = testsupport::RandomBytes(size, static_cast<std::uint32_t>(size) + 7);
    const std::string expected = OneCall(kFields, data);
    ASSERT_EQ(expected, ExpectedResult(kFields, data)) << size << " bytes";
    std::vector<std::pair<std::string, Pieces>> patterns{
        {"one piece", Whole(size)},
        {"64-byte pieces", Regular(size, 64)},
        {"random pieces", RandomPieces(size, 20270104u + static_cast<std::uint32_t>(size))}};
    // The carried tails and single bytes up to 65537 bytes, where they have met every
    // offset in a block many times over (the megabyte's cost under an emulator).
    if (size <= 65536 + 1) {
      patterns.emplace_back("63-byte pieces", Regular(size, 63));
      patterns.emplace_back("65-byte pieces", Regular(size, 65));
    }
    if (size <= 4096) patterns.emplace_back("one byte at a time", Regular(size, 1));
    for (const auto& [name, pieces] : patterns) {
      SCOPED_TRACE(std::to_string(size) + " bytes, " + name);
      objdigest_hasher hasher;
      ASSERT_EQ(objdigest::StartHasherWith(&hasher, GetParam()), OBJDIGEST_WRITTEN);
      Add(&hasher, data, pieces);
      const Finished finished = Finish(&hasher, kFields);
      EXPECT_EQ(finished.status, OBJDIGEST_WRITTEN);
      EXPECT_EQ(finished.result, expected);
      EXPECT_EQ(finished.message, "");
      EXPECT_EQ(finished.messageLength, 0u);
    }
  }
}

// Finishing leaves the state as it was: another field text, the same one again, and
// more bytes after it each give the one-call result of what was added so far.
TEST_P(LibraryHasher, FinishesMoreThanOnce) {
  const ByteString data = testsupport::PatternBytes(1000);
  const ByteString head(data.begin(), data.begin() + 100);
  objdigest_hasher hasher;
  ASSERT_EQ(objdigest::StartHasherWith(&hasher, GetParam()), OBJDIGEST_WRITTEN);
  Add(&hasher, head, Regular(head.size(), 30));  // 10 bytes carried after the last block
  const std::string other = "Name=\"other\" Size=\"1\"";
  for (const std::string_view fields : {kFields, std::string_view(other), kFields}) {
    EXPECT_EQ(Finish(&hasher, fields).result, OneCall(fields, head)) << fields;
  }
  const ByteString rest(data.begin() + 100, data.end());
  Add(&hasher, rest, Regular(rest.size(), 7));
  EXPECT_EQ(Finish(&hasher, other).result, OneCall(other, data));
  EXPECT_EQ(Finish(&hasher, kFields).result, OneCall(kFields, data));
}

// A copy of the state's bytes is a digest of its own: the copy and the original each
// go on with their own tail, one of them in another thread.
TEST_P(LibraryHasher, ForksByMemcpy) {
  const ByteString data = testsupport::PatternBytes(3000);
  const auto cut = data.begin() + 1000 + 13;
  const ByteString head(data.begin(), cut), tail(cut, data.end());
  ByteString other = head;
  other.insert(other.end(), data.begin(), data.begin() + 77);
  objdigest_hasher hasher;
  ASSERT_EQ(objdigest::StartHasherWith(&hasher, GetParam()), OBJDIGEST_WRITTEN);
  Add(&hasher, head, Whole(head.size()));
  objdigest_hasher fork;
  std::memcpy(&fork, &hasher, sizeof fork);
  std::string forkResult;
  std::thread thread([&] {
    objdigest_hasher_update(&fork, data.data(), 77);
    forkResult = Finish(&fork, kFields).result;
  });
  Add(&hasher, tail, Regular(tail.size(), 64));
  thread.join();
  EXPECT_EQ(Finish(&hasher, kFields).result, ExpectedResult(kFields, data));
  EXPECT_EQ(forkResult, ExpectedResult(kFields, other));
}

INSTANTIATE_TEST_SUITE_P(LibraryEachBuild, LibraryHasher, testsupport::EachSha1Build(),
                         testsupport::Sha1BuildTestName);

// The state records the build that it was started with: a state started with the
// portable build differs from one started with the fastest, where they differ.
TEST(LibraryHasherBuild, IsRecordedInTheState) {
  objdigest_hasher portable, fastest;
  ASSERT_EQ(objdigest::StartHasherWith(&portable, objdigest::Sha1Build::kPortable),
            OBJDIGEST_WRITTEN);
  ASSERT_EQ(objdigest_hasher_init(&fastest), OBJDIGEST_WRITTEN);
  const bool same = std::memcmp(&portable, &fastest, sizeof portable) == 0;
  EXPECT_EQ(same, testsupport::ExpectedFastestSha1Build() == objdigest::Sha1Build::kPortable);
  // A build that this processor does not run is refused.
  for (const objdigest::Sha1Build build :
       {objdigest::Sha1Build::kPortable, objdigest::Sha1Build::kSse2, objdigest::Sha1Build::kSse41,
        objdigest::Sha1Build::kAvx2, objdigest::Sha1Build::kAdvSimd}) {
    objdigest_hasher hasher;
    EXPECT_EQ(objdigest::StartHasherWith(&hasher, build),
              objdigest::Sha1BuildRuns(build) ? OBJDIGEST_WRITTEN : OBJDIGEST_FAILED)
        << objdigest::Sha1BuildName(build);
  }
}

// The declared layout: the same size and alignment on every system.
static_assert(sizeof(objdigest_hasher) == 256 && alignof(objdigest_hasher) == 8);

// The field's checks and the refusals, with objdigest_digest_bytes's statuses and
// messages.
TEST(LibraryHasherStatuses, AreThoseOfOneCall) {
  const ByteString data = testsupport::PatternBytes(10);
  objdigest_hasher hasher;
  ASSERT_EQ(objdigest_hasher_init(&hasher), OBJDIGEST_WRITTEN);
  Add(&hasher, data, Whole(data.size()));
  for (const std::string_view fields : {std::string_view(), std::string_view("x\" \"y")}) {
    const Finished quiet = Finish(&hasher, fields);
    EXPECT_EQ(quiet.status, OBJDIGEST_QUIET) << fields;
    EXPECT_EQ(quiet.result, "");
    EXPECT_EQ(quiet.message, "");
  }
  const std::string nul("a\0b", 3);
  EXPECT_EQ(Finish(&hasher, nul).result, ExpectedResult(nul, data));

  const auto refused = [](const Finished& finished) {
    return finished.status == OBJDIGEST_FAILED && finished.result.empty() &&
           finished.message == "invalid argument" && finished.messageLength == 16;
  };
  EXPECT_TRUE(refused(Finish(nullptr, kFields)));
  EXPECT_EQ(objdigest_hasher_init(nullptr), OBJDIGEST_FAILED);
  EXPECT_EQ(objdigest_hasher_update(nullptr, data.data(), 1), OBJDIGEST_FAILED);
  // A state that was never started.
  objdigest_hasher zeros;
  std::memset(&zeros, 0, sizeof zeros);
  EXPECT_EQ(objdigest_hasher_update(&zeros, data.data(), 1), OBJDIGEST_FAILED);
  EXPECT_TRUE(refused(Finish(&zeros, kFields)));
  // The buffers' rules: a NULL result, NULL fields with a size.
  std::array<char, 64> message;
  EXPECT_EQ(objdigest_hasher_finish(&hasher, kFields.data(), kFields.size(), nullptr,
                                    message.data(), message.size(), nullptr),
            OBJDIGEST_FAILED);
  EXPECT_EQ(std::string(message.data()), "invalid argument");
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  EXPECT_EQ(objdigest_hasher_finish(&hasher, nullptr, 1, result.data(), nullptr, 0, nullptr),
            OBJDIGEST_FAILED);
  // The report cut to every buffer size, the whole length told.
  for (std::size_t size = 1; size <= 18; ++size) {
    std::vector<char> cut(size + 1, kJunk);
    std::size_t length = 0;
    EXPECT_EQ(objdigest_hasher_finish(nullptr, "F", 1, result.data(), cut.data(), size, &length),
              OBJDIGEST_FAILED);
    EXPECT_EQ(std::string(cut.data()), std::string("invalid argument").substr(0, size - 1));
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(cut[size], kJunk) << "written past the buffer";
  }
  // The state is unharmed by all of it.
  EXPECT_EQ(Finish(&hasher, kFields).result, ExpectedResult(kFields, data));

  // NULL data with a size: refused, and the state refuses to finish until it is
  // started again, so that no result leaves out bytes that were meant.
  EXPECT_EQ(objdigest_hasher_update(&hasher, nullptr, 5), OBJDIGEST_FAILED);
  EXPECT_TRUE(refused(Finish(&hasher, kFields)));
  EXPECT_EQ(objdigest_hasher_update(&hasher, data.data(), 1), OBJDIGEST_FAILED);
  EXPECT_TRUE(refused(Finish(&hasher, kFields)));
  ASSERT_EQ(objdigest_hasher_init(&hasher), OBJDIGEST_WRITTEN);
  EXPECT_EQ(Finish(&hasher, kFields).result, ExpectedResult(kFields, {}));
}

// The C++ face: a hasher that copies and moves as a value, each copy going on alone.
TEST(LibraryHasherCpp, CopiesAndMovesAsAValue) {
  const ByteString data = testsupport::PatternBytes(500);
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  objdigest::Hasher hasher;
  hasher.Update(bytes.substr(0, 100)).Update(nullptr, 0).Update(bytes.data() + 100, 50);
  objdigest::Hasher copy = hasher;
  copy.Update(bytes.substr(150));
  const objdigest::Hasher moved = std::move(hasher);
  const objdigest::Digests first = moved.Finish(kFields);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.ResultText(),
            ExpectedResult(kFields, ByteString(data.begin(), data.begin() + 150)));
  EXPECT_EQ(moved.Finish(kFields).ResultText(), first.ResultText());
  EXPECT_EQ(copy.Finish(kFields).ResultText(), ExpectedResult(kFields, data));
  objdigest::Hasher assigned;
  assigned = copy;
  EXPECT_EQ(assigned.Finish("F").ResultText(), ExpectedResult("F", data));
  const objdigest::Digests quiet = copy.Finish("");
  EXPECT_EQ(quiet.status, objdigest::Status::kQuiet);
  objdigest::Hasher broken;
  broken.Update(nullptr, 3);
  const objdigest::Digests failed = broken.Finish(kFields);
  EXPECT_EQ(failed.status, objdigest::Status::kFailed);
  EXPECT_EQ(failed.message, "invalid argument");
}

}  // namespace
