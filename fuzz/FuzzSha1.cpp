// SPDX-License-Identifier: MIT
// Every build of Sha1Hex that this processor runs, against OpenSSL on arbitrary input;
// and the same input digested in pieces, split where the input itself says, against
// the one-call digest.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "../tests/TestSupport.h"
#include "FuzzSupport.h"
#include "Module4.h"
#include "Sha1Dispatch.h"

using namespace objdigest;

namespace {

// Pieces run from none to just over two blocks, so that a piece may fill the carried
// tail, span whole blocks, or leave a tail of any length.
constexpr std::size_t kLongestPiece = 2 * kSha1BlockBytes + 2;

// DigestInPieces: the digest of data[0, size) with build, through Sha1Add calls whose
// lengths are the input's own bytes, one after another from its start, each modulo
// kLongestPiece + 1: the fuzzer reaches every split by changing the message. An empty
// piece is added as such, and is followed by a one-byte piece so that the split
// always moves on.
std::string DigestInPieces(const std::uint8_t* data, std::size_t size, Sha1Build build) {
  Sha1Digest digest = Sha1Begin(build);
  for (std::size_t at = 0, cue = 0; at < size; ++cue) {
    std::size_t piece = std::min<std::size_t>(data[cue % size] % (kLongestPiece + 1), size - at);
    if (piece == 0) {
      Sha1Add(digest, data + at, 0);
      piece = 1;
    }
    Sha1Add(digest, data + at, piece);
    at += piece;
  }
  return Sha1Finish(digest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteString message(data, data + size);
  const std::string expected = testsupport::OracleSha1Hex(message);
  for (const Sha1Build build :
       {Sha1Build::kPortable, Sha1Build::kSse2, Sha1Build::kSse41, Sha1Build::kAvx2,
        Sha1Build::kAdvSimd}) {
    if (!Sha1BuildRuns(build)) continue;
    const std::string whole = Sha1HexWith(message, build);
    REQUIRE(whole == expected);
    REQUIRE(DigestInPieces(data, size, build) == whole);
  }
  return 0;
}
