// SPDX-License-Identifier: MIT
// The incremental digest's cost, side by side with one call: for the same bytes,
// batches in which the two take turns, one call of objdigest_digest_bytes over the
// whole data and an objdigest_hasher given the data in pieces and finished. Prints
// the minimum, median and maximum over the batches of the pieces' CPU time over the
// one call's.
// usage: objdigest_hasher_pieces [DATA-BYTES [PIECE-BYTES]]   (1 MiB in 64-byte pieces)

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "objdigest.h"

namespace {

constexpr int kBatches = 7;
constexpr int kRunsPerBatch = 10;
constexpr char kFields[] = "Creator=\"someone@example.com\" Size=\"57\"";

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Check(int status, const char* what) {
  if (status != OBJDIGEST_WRITTEN) {
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(2);
  }
}

double OneCall(const std::vector<std::uint8_t>& data, std::string& result) {
  char text[OBJDIGEST_RESULT_SIZE];
  const double start = CpuSeconds();
  Check(objdigest_digest_bytes(kFields, sizeof kFields - 1, data.data(), data.size(), text, nullptr,
                               0, nullptr),
        "objdigest_digest_bytes");
  const double spent = CpuSeconds() - start;
  result = text;
  return spent;
}

double InPieces(const std::vector<std::uint8_t>& data, std::size_t piece, std::string& result) {
  char text[OBJDIGEST_RESULT_SIZE];
  const double start = CpuSeconds();
  objdigest_hasher hasher;
  Check(objdigest_hasher_init(&hasher), "objdigest_hasher_init");
  for (std::size_t at = 0; at < data.size(); at += piece) {
    Check(objdigest_hasher_update(&hasher, data.data() + at, std::min(piece, data.size() - at)),
          "objdigest_hasher_update");
  }
  Check(objdigest_hasher_finish(&hasher, kFields, sizeof kFields - 1, text, nullptr, 0, nullptr),
        "objdigest_hasher_finish");
  const double spent = CpuSeconds() - start;
  result = text;
  return spent;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t size = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : std::size_t{1} << 20;
  const std::size_t piece = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 64;
  if (piece == 0) {
    std::fprintf(stderr, "usage: %s [DATA-BYTES [PIECE-BYTES]]\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
  std::string one, pieces;
  OneCall(data, one);
  InPieces(data, piece, pieces);
  if (one != pieces) {
    std::fprintf(stderr, "the pieces' result differs from the one call's\n");
    return 2;
  }
  std::vector<double> ratios;
  for (int b = 0; b < kBatches; ++b) {
    double whole = 0, split = 0;
    for (int r = 0; r < kRunsPerBatch; ++r) {
      whole += OneCall(data, one);
      split += InPieces(data, piece, pieces);
    }
    ratios.push_back(split / whole);
  }
  std::sort(ratios.begin(), ratios.end());
  const std::string figure = "hasher, " + std::to_string(size) + " B in " + std::to_string(piece) +
                             "-byte pieces, against one call, CPU";
  std::printf("%-62s %7.4fx %7.4fx %7.4fx\n", figure.c_str(), ratios.front(),
              ratios[ratios.size() / 2], ratios.back());
  return 0;
}
