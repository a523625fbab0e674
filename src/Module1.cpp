// SPDX-License-Identifier: MIT
#include "Module1.h"

#include <algorithm>

#include "ByteString.h"
#include "Module2.h"
#include "Module3.h"
#include "Module4.h"
#include "Platform.h"

namespace {

constexpr std::size_t kArgumentCount = 3;
constexpr std::size_t kFieldText = 0, kInputPath = 1, kOutputPath = 2;
// The descriptor's name for the data digest, put between the fields and the digest.
constexpr std::string_view kDataDigestTag = "SHA1D";
constexpr std::string_view kLineEnd = "\r\n";

// DigestBase64: the base64 text of the SHA-1 digest of bytes, one unbroken line.
std::string DigestBase64(const ByteString& bytes) {
  return Base64Encode(HexToBytes(Sha1Hex(bytes)), 0);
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

  // The content is released, and the data file closed, before the result is written.
  const std::string dataDigest = DigestBase64(ReadOrdinaryFile(arguments[kInputPath]));
  std::string& fields = arguments[kFieldText];
  fields += kDataDigestTag;
  fields += dataDigest;
  const std::string checksum = DigestBase64(BytesOf(fields));

  std::string result = dataDigest;
  result += kLineEnd;
  result += checksum;
  WriteOutputFile(arguments[kOutputPath], result);
  return true;
}
