// SPDX-License-Identifier: MIT
// The tests' conventional SHA-1 and base64, for the C programs that check the library.
#include "ReferenceLines.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ReferenceDigest.h"

// Digests the data first, then feeds that digest's base64 text into a second SHA-1 after the
// fields, so the second line depends on both inputs.
extern "C" void reference_lines(const char* fields, size_t fields_size, const void* data,
                                size_t data_size, char result[61]) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const auto dataDigest = reference::Sha1(std::vector<std::uint8_t>(bytes, bytes + data_size));
  const std::string first = reference::Base64(dataDigest.data(), dataDigest.size());
  std::vector<std::uint8_t> checked(fields, fields + fields_size);
  // The digest text goes in without its CR LF.
  for (const char c : std::string("SHA1D") + first) checked.push_back(static_cast<std::uint8_t>(c));
  const auto checksum = reference::Sha1(checked);
  const std::string lines =
      first + "\r\n" + reference::Base64(checksum.data(), checksum.size()) + "\r\n";
  // 20 digest bytes make 28 base64 characters, 30 with CR LF; two lines and the NUL fill all 61.
  std::memcpy(result, lines.c_str(), lines.size() + 1);
}
