// SPDX-License-Identifier: MIT
// Uses objdigest's library beside functions of its own that carry the names of
// objdigest's procedures, in the global namespace and in objdigest's, with their
// signatures: everything of the library but its interface is its own, so all of them
// link into one program and the library's calls keep to the library's procedures.
// Linked against the embedded objdigest's static library, and against the archive and
// the shared library of a build (tests/library/replacing-callers.sh); run in a
// directory of its own, where it makes its fixture.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <objdigest.h>
#include <objdigest.hpp>

bool FileExists(std::string path) { return !path.empty(); }
bool Main(std::vector<std::string> arguments) { return arguments.empty(); }
std::string Sha1Hex(const std::vector<unsigned char>& message) { return std::string(message.size(), '0'); }

namespace objdigest {
bool MatchesWildcard(std::string_view pattern, std::string_view name) { return pattern == name; }
std::string ResultText(const std::string& dataDigest, const std::string& checksum) {
  return checksum + dataDigest;
}
}  // namespace objdigest

int main() {
  // The example's answer for the bytes of examples/picture.txt's digest line, through
  // both faces of the library.
  const char fields[] = "Creator=\"someone@example.com\" Size=\"57\"";
  char checksum[OBJDIGEST_LINE_SIZE];
  const int status = objdigest_checksum_line(fields, std::strlen(fields),
                                             "o46QjJalu89KNFwAwZixOHLJswU=", checksum);
  std::puts(checksum);
  const bool same = objdigest::ChecksumLine(fields, "o46QjJalu89KNFwAwZixOHLJswU=") == checksum;
  // The pattern matches wild/ab.dat, so the search finds a file, and the path named,
  // which is no file's, cannot be opened: status 2. Through a caller's MatchesWildcard
  // the search would find nothing, a quiet 1.
  std::filesystem::create_directory("wild");
  std::ofstream("wild/ab.dat") << "ab";
  const objdigest::Digests wild = objdigest::DigestFile("a", "wild/a?.dat");
  std::printf("wild/a?.dat: status %d\n", static_cast<int>(wild.status));
  // A file's lines as the library sets them, whatever the caller's ResultText does.
  const objdigest::Digests file = objdigest::DigestFile("a", "wild/ab.dat");
  char result[OBJDIGEST_RESULT_SIZE];
  const int fileStatus = objdigest_digest_file("a", 1, "wild/ab.dat", result, nullptr, 0, nullptr);
  std::printf("wild/ab.dat: status %d\n", fileStatus);
  const bool library = status == OBJDIGEST_WRITTEN &&
                       std::strcmp(checksum, "icnJWg86cYd/5D4cEMtdtR2nbC4=") == 0 && same &&
                       wild.status == objdigest::Status::kFailed && file &&
                       fileStatus == OBJDIGEST_WRITTEN && file.ResultText() == result;
  const bool own = FileExists("x") && Main({}) && Sha1Hex({}).empty() &&
                   objdigest::ResultText("a", "b") == "ba" && objdigest::MatchesWildcard("a", "a");
  return library && own ? 0 : 1;
}
