// SPDX-License-Identifier: MIT
// Digests a file with one chosen build of the SHA-1 compression, so that the
// benchmarks can measure every build on one processor. The file is read and digested
// chunk by chunk, as the tool reads a data file.
// usage: objdigest_digest_with BUILD FILE   (BUILD: one of the names Sha1BuildName gives)

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "Module4.h"
#include "Platform.h"
#include "Sha1Dispatch.h"

using namespace objdigest;

int main(int argc, char** argv) {
  if (argc != 3) return 1;
  const std::string name = argv[1];
  for (const Sha1Build build :
       {Sha1Build::kPortable, Sha1Build::kSse2, Sha1Build::kSse41, Sha1Build::kAvx2,
        Sha1Build::kAdvSimd}) {
    if (name != Sha1BuildName(build)) continue;
    if (!Sha1BuildRuns(build)) return 3;
    std::FILE* in = std::fopen(argv[2], "rb");
    if (in == nullptr) return 2;
    const std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[kReadChunkBytes]);
    Sha1Digest digest = Sha1Begin(build);
    for (std::size_t got; (got = std::fread(chunk.get(), 1, kReadChunkBytes, in)) > 0;) {
      Sha1Add(digest, chunk.get(), got);
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return 2;
    std::puts(Sha1Finish(digest).c_str());
    return 0;
  }
  return 1;
}
