// SPDX-License-Identifier: MIT
#include "Module1.h"

#include <algorithm>
#include <cstdint>

#include "Module2.h"
#include "Module3.h"
#include "Module4.h"
#include "Platform.h"
#include "Sha1Dispatch.h"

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

// AddText: text's bytes to the digest in progress, where they stand.
void AddText(Sha1Digest& digest, std::string_view text) {
  if (text.empty()) return;
  Sha1Add(digest, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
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

bool IsUsableArgument(std::string_view argument) {
  // One rule on every system, so that a caller's arguments mean the same everywhere.
  return !argument.empty() && argument.find(kArgumentDelimiter) == std::string_view::npos;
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

std::string ChecksumDigest(std::string_view fields, std::string_view dataDigest) {
  // The fields, the tag and the data digest are one message, hashed piece by piece:
  // the same bytes as their joined text, with no copy of a field text of any size.
  Sha1Digest digest = Sha1Begin(FastestSha1Build());
  AddText(digest, fields);
  AddText(digest, kDataDigestTag);
  AddText(digest, dataDigest);
  return DigestBase64(Sha1Finish(digest));
}

std::string ResultText(const std::string& dataDigest, const std::string& checksum) {
  std::string text = dataDigest;
  text += kLineEnd;
  text += checksum;
  return text;
}

std::string ResultItem(std::string_view fields, const std::string& dataDigest) {
  return PrintedItem(ResultText(dataDigest, ChecksumDigest(fields, dataDigest)));
}

}  // namespace objdigest
