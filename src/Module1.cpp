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

}  // namespace

bool Main(std::vector<std::string> arguments) {
  if (arguments.size() != kArgumentCount) return false;
  if (!std::all_of(arguments.begin(), arguments.end(), IsUsableArgument)) return false;
  if (!FileExists(arguments[kInputPath])) return false;

  // The data file is closed before the result is written.
  const std::string dataDigest = DataFileDigest(arguments[kInputPath]);
  const std::string checksum = ChecksumDigest(arguments[kFieldText], dataDigest);
  WriteOutputFile(arguments[kOutputPath], ResultText(dataDigest, checksum));
  return true;
}

bool IsUsableArgument(const std::string& argument) {
  // One rule on every system, so that a caller's arguments mean the same everywhere.
  return !argument.empty() && argument.find(kArgumentDelimiter) == std::string::npos;
}

std::string DataFileDigest(const std::string& path) {
  Sha1Digest digest = Sha1Begin(FastestSha1Build());
  ReadOrdinaryFile(path, [&digest](const std::uint8_t* bytes, std::size_t count) {
    Sha1Add(digest, bytes, count);
  });
  return DigestBase64(Sha1Finish(digest));
}

std::string DataBytesDigest(const std::uint8_t* bytes, std::size_t count) {
  Sha1Digest digest = Sha1Begin(FastestSha1Build());
  if (count > 0) Sha1Add(digest, bytes, count);
  return DigestBase64(Sha1Finish(digest));
}

std::string ChecksumDigest(const std::string& fields, const std::string& dataDigest) {
  return DigestBase64(Sha1Hex(ChecksumText(fields, dataDigest)));
}

std::string ResultText(const std::string& dataDigest, const std::string& checksum) {
  std::string text = dataDigest;
  text += kLineEnd;
  text += checksum;
  return text;
}

}  // namespace objdigest
