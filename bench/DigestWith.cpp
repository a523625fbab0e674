// SPDX-License-Identifier: MIT
// Digests a file with one chosen build of the SHA-1 compression, so that the
// benchmarks can measure every build on one processor.
// usage: objdigest_digest_with BUILD FILE   (BUILD: one of the names Sha1BuildName gives)

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ByteString.h"
#include "Module4.h"

int main(int argc, char** argv) {
  if (argc != 3) return 1;
  const std::string name = argv[1];
  for (const Sha1Build build :
       {Sha1Build::kPortable, Sha1Build::kSse2, Sha1Build::kSse41, Sha1Build::kAvx2}) {
    if (name != Sha1BuildName(build)) continue;
    if (!Sha1BuildRuns(build)) return 3;
    std::ifstream in(argv[2], std::ios::binary);
    const ByteString content((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    std::puts(Sha1HexWith(content, build).c_str());
    return 0;
  }
  return 1;
}
