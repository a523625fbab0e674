// SPDX-License-Identifier: MIT
// Digest throughput of each build of the SHA-1 compression that this processor runs,
// against the portable build, in one process: for targets where starting a process
// costs more than the digest, as under wine. The builds take turns round by round,
// so that a drift in the machine's speed weighs on all alike; each figure is printed
// as the minimum, median and maximum over the rounds.
// usage: objdigest_build_speed [MIB [ROUNDS]]   (defaults: 2 MiB, 7 rounds)

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ByteString.h"
#include "Module4.h"
#include "Sha1Dispatch.h"

using namespace objdigest;

namespace {

constexpr std::array<Sha1Build, 5> kBuilds{Sha1Build::kPortable, Sha1Build::kSse2,
                                           Sha1Build::kSse41, Sha1Build::kAvx2,
                                           Sha1Build::kAdvSimd};

// SecondsFor: the time one digest of message takes with build; its digest in hex.
double SecondsFor(const ByteString& message, Sha1Build build, std::string& hex) {
  const auto start = std::chrono::steady_clock::now();
  hex = Sha1HexWith(message, build);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long mebibytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2;
  const long rounds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 7;
  if (mebibytes < 1 || rounds < 1) return 1;
  ByteString message(static_cast<std::size_t>(mebibytes) << 20);
  for (std::size_t i = 0; i < message.size(); ++i) {
    message[i] = static_cast<std::uint8_t>(i * 131 + 7);
  }

  std::vector<Sha1Build> builds;
  for (const Sha1Build build : kBuilds) {
    if (Sha1BuildRuns(build)) builds.push_back(build);
  }
  // ratios[b][r]: the portable build's time over build b's, in round r.
  std::vector<std::vector<double>> ratios(builds.size());
  std::string expected, hex;
  SecondsFor(message, Sha1Build::kPortable, expected);  // a warm-up, and the answer
  for (long r = 0; r < rounds; ++r) {
    std::vector<double> seconds;
    for (const Sha1Build build : builds) {
      seconds.push_back(SecondsFor(message, build, hex));
      if (hex != expected) {
        std::printf("the %s build gives another digest\n", Sha1BuildName(build));
        return 2;
      }
    }
    for (std::size_t b = 0; b < builds.size(); ++b) ratios[b].push_back(seconds[0] / seconds[b]);
  }
  std::printf("Sha1Hex uses the %s build here\n", Sha1BuildName(FastestSha1Build()));
  for (std::size_t b = 1; b < builds.size(); ++b) {
    std::vector<double>& v = ratios[b];
    std::sort(v.begin(), v.end());
    std::printf("digest throughput, %-6s build, against the portable build: %6.2fx %6.2fx %6.2fx\n",
                Sha1BuildName(builds[b]), v.front(), v[v.size() / 2], v.back());
  }
  for (const Sha1Build build : kBuilds) {
    if (!Sha1BuildRuns(build))
      std::printf("the %s build: not run by this processor\n", Sha1BuildName(build));
  }
  return 0;
}
