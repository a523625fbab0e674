// SPDX-License-Identifier: MIT
// The digest taken as the data comes: any split of a message gives its digest, and
// the length in the padding is counted in 64 bits.

// The low-level SHA-1 context is the one libcrypto interface that takes a state
// from outside, which the test of a length past 2^32 needs.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "Module4.h"
#include "Sha1BuildTest.h"
#include "TestSupport.h"

using namespace objdigest;

namespace {

using Sha1Streams = testsupport::Sha1BuildTest;

// Pieces of every size from empty to a few blocks, in a seeded random order, so that
// a block is completed from the carried tail, from the middle of a piece, or not at
// all.
TEST_P(Sha1Streams, AnySplitOfAMessageGivesItsDigest) {
  const std::uint32_t seed = 20261222;
  std::mt19937 generator(seed);
  for (int round = 0; round < 50; ++round) {
    const ByteString message =
        testsupport::RandomBytes(generator() % 1000, static_cast<std::uint32_t>(generator()));
    Sha1Digest digest = Sha1Begin(GetParam());
    for (std::size_t at = 0; at < message.size();) {
      const std::size_t piece = std::min<std::size_t>(generator() % 200, message.size() - at);
      Sha1Add(digest, message.data() + at, piece);
      at += piece;
    }
    ASSERT_EQ(Sha1Finish(digest), testsupport::OracleSha1Hex(message))
        << "seed " << seed << ", round " << round << ", length " << message.size();
  }
}

// A message of 2^32 + 5 bytes: the length in bits, 0x0000000800000028, no longer fits
// 32 bits. The digest is started from a state as if 2^32 bytes had been digested
// (any chaining values serve), and libcrypto is started from the same state.
TEST_P(Sha1Streams, FinishesAMessageOfMoreThan4GiB) {
  constexpr std::uint64_t kDone = std::uint64_t{1} << 32;
  const std::uint32_t chain[5] = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210, 0xF0E1D2C3};
  Sha1Digest digest = Sha1Begin(GetParam());
  for (std::size_t i = 0; i < 5; ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      digest.h[i][j] = static_cast<std::uint8_t>(chain[i] >> (24 - 8 * j));
    }
  }
  digest.length = kDone;
  const ByteString tail = testsupport::PatternBytes(5);
  Sha1Add(digest, tail.data(), tail.size());

  SHA_CTX oracle;
  SHA1_Init(&oracle);
  oracle.h0 = chain[0];
  oracle.h1 = chain[1];
  oracle.h2 = chain[2];
  oracle.h3 = chain[3];
  oracle.h4 = chain[4];
  oracle.Nl = static_cast<SHA_LONG>((kDone * 8) & 0xFFFFFFFF);
  oracle.Nh = static_cast<SHA_LONG>((kDone * 8) >> 32);
  SHA1_Update(&oracle, tail.data(), tail.size());
  unsigned char expected[SHA_DIGEST_LENGTH];
  SHA1_Final(expected, &oracle);
  std::string hex;
  for (const unsigned char byte : expected) {
    hex += "0123456789ABCDEF"[byte >> 4];
    hex += "0123456789ABCDEF"[byte & 0x0F];
  }
  EXPECT_EQ(Sha1Finish(digest), hex);
}

INSTANTIATE_TEST_SUITE_P(EachBuild, Sha1Streams, testsupport::EachSha1Build(),
                         testsupport::Sha1BuildTestName);

}  // namespace
