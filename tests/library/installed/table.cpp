// SPDX-License-Identifier: MIT
// Answers check_table.py's table of cases, as table.c does, through objdigest.hpp.
#include <objdigest.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Each input line is split into a kind and two hexadecimal words, which Unhex decodes; the kind
// picks the library call, and Hex encodes its texts for one output line of five fields. A kind
// other than checksum, pieces or file is digested as bytes. No state passes from one case to the
// next, and the version line must come first.
std::string Unhex(const std::string& hex) {
  std::string bytes;
  if (hex == "-") return bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

std::string Hex(const std::string& bytes) {
  if (bytes.empty()) return "-";
  std::string hex;
  for (const char c : bytes) {
    char digits[3];
    // Without the step through unsigned char, a byte 0xE9 would sign-extend where char is signed,
    // print as ffffffe9 and be cut to "ff" by the three-character buffer.
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    hex += digits;
  }
  return hex;
}

}  // namespace

int main() {
  std::cout << "version " << objdigest::VersionText() << ' ' << objdigest::VersionNumber() << ' '
            << OBJDIGEST_VERSION_NUMBER << '\n';
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string kind, fieldsHex, argumentHex;
    words >> kind >> fieldsHex >> argumentHex;
    const std::string fields = Unhex(fieldsHex), argument = Unhex(argumentHex);
    if (kind == "checksum") {
      const std::string checksum = objdigest::ChecksumLine(fields, argument);
      // ChecksumLine returns only text, so the status is derived from it: empty means quiet. The
      // message, reason and system error are constants here.
      std::cout << (checksum.empty() ? OBJDIGEST_QUIET : OBJDIGEST_WRITTEN) << ' ' << Hex(checksum)
                << " - 0 0\n";
      continue;
    }
    if (kind == "pieces") {
      // The pieces of table.c, through the hasher class.
      static constexpr std::size_t kPieces[] = {0, 1, 63, 64, 65, 200};
      objdigest::Hasher hasher;
      // The index advances even after the piece of 0 bytes, or the loop would never end. 100 bytes
      // go in as 0, 1, 63 and 36.
      for (std::size_t at = 0, i = 0; at < argument.size(); ++i) {
        const std::size_t piece = std::min(kPieces[i % std::size(kPieces)], argument.size() - at);
        hasher.Update(std::string_view(argument).substr(at, piece));
        at += piece;
      }
      const objdigest::Digests digests = hasher.Finish(fields);
      std::cout << static_cast<int>(digests.status) << ' '
                << Hex(digests ? digests.ResultText() : std::string()) << ' '
                << Hex(digests.message) << ' ' << digests.reason << ' ' << digests.systemError
                << '\n';
      continue;
    }
    const objdigest::Digests digests = kind == "file"
                                           ? objdigest::DigestFile(fields, argument)
                                           : objdigest::DigestBytes(fields, argument);
    std::cout << static_cast<int>(digests.status) << ' '
              << Hex(digests ? digests.ResultText() : std::string()) << ' ' << Hex(digests.message)
              << ' ' << digests.reason << ' ' << digests.systemError << '\n';
  }
  return 0;
}
