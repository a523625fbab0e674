// SPDX-License-Identifier: MIT
#include "Module1.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "ByteString.h"
#include "Module2.h"
#include "Module3.h"
#include "Module4.h"
#include "Platform.h"

namespace objdigest {

namespace {

constexpr std::size_t kArgumentCount = 3;
constexpr std::size_t kFieldText = 0, kInputPath = 1, kOutputPath = 2;
// The descriptor's name for the data digest, put between the fields and the digest.
constexpr std::string_view kDataDigestTag = "SHA1D";
constexpr std::string_view kLineEnd = "\r\n";

// DigestBase64: the base64 text of a SHA-1 digest given as hexadecimal digits, one
// unbroken line.
std::string DigestBase64(const std::string& hex) { return Base64Encode(HexToBytes(hex), 0); }

// DataFileDigest: DigestBase64 of the data file's content, digested as it is read,
// so that only one chunk of it is ever held.
std::string DataFileDigest(const std::string& path) {
  Sha1Digest digest = Sha1Begin(FastestSha1Build());
  ReadOrdinaryFile(path, [&digest](const std::uint8_t* bytes, std::size_t count) {
    Sha1Add(digest, bytes, count);
  });
  return DigestBase64(Sha1Finish(digest));
}

// ChecksumText: the fields, the tag and the data digest, as they are hashed.
ByteString ChecksumText(const std::string& fields, const std::string& dataDigest) {
  try {
    ByteString text = BytesOf(fields);
    text.insert(text.end(), kDataDigestTag.begin(), kDataDigestTag.end());
    text.insert(text.end(), dataDigest.begin(), dataDigest.end());
    return text;
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("cannot build the checksum text: out of memory");
  }
}

// IsUsableArgument: non-empty, and free of the delimiter that a command-line text
// would split it at, so that callers meet one rule on every system.
bool IsUsableArgument(const std::string& argument) {
  return !argument.empty() && argument.find(kArgumentDelimiter) == std::string::npos;
}

}  // namespace

bool Main(std::vector<std::string> arguments) {
  if (arguments.size() != kArgumentCount) return false;
  if (!std::all_of(arguments.begin(), arguments.end(), IsUsableArgument)) return false;
  if (!FileExists(arguments[kInputPath])) return false;

  // The data file is closed before the result is written.
  const std::string dataDigest = DataFileDigest(arguments[kInputPath]);
  const std::string checksum =
      DigestBase64(Sha1Hex(ChecksumText(arguments[kFieldText], dataDigest)));

  std::string result = dataDigest;
  result += kLineEnd;
  result += checksum;
  WriteOutputFile(arguments[kOutputPath], result);
  return true;
}

}  // namespace objdigest
