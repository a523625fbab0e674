// SPDX-License-Identifier: MIT
// Uses the library of an embedded objdigest, beside functions of its own that carry
// the names of objdigest's procedures: everything of objdigest but its interface is
// in its namespace or hidden, so both link into one program.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <objdigest.h>
#include <objdigest.hpp>

bool FileExists(std::string path) { return !path.empty(); }
bool Main(std::vector<std::string> arguments) { return arguments.empty(); }
std::string Sha1Hex(const std::vector<unsigned char>& message) { return std::string(message.size(), '0'); }

int main() {
  // The example's answer for the bytes of examples/picture.txt's digest line, through
  // both faces of the library.
  const char fields[] = "Creator=\"someone@example.com\" Size=\"57\"";
  char checksum[OBJDIGEST_LINE_SIZE];
  const int status = objdigest_checksum_line(fields, std::strlen(fields),
                                             "o46QjJalu89KNFwAwZixOHLJswU=", checksum);
  std::puts(checksum);
  const bool same = objdigest::ChecksumLine(fields, "o46QjJalu89KNFwAwZixOHLJswU=") == checksum;
  return status == OBJDIGEST_WRITTEN && std::strcmp(checksum, "icnJWg86cYd/5D4cEMtdtR2nbC4=") == 0 &&
                 same && FileExists("x") && Main({}) && Sha1Hex({}).empty()
             ? 0
             : 1;
}
