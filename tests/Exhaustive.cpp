// SPDX-License-Identifier: MIT
// Exactness over whole domains. For each build of the compression that runs here,
// WordRotateLeft as that build computes it (WordRotateLeftWith) against the integer
// rotation (x << n) | (x >> (32 - n)), for n = 1, 5 and 30; and base64 of every 3-byte
// group, alone and in runs, and of every 2-byte and 1-byte tail, against RFC 4648's
// (libcrypto, or the tests' table-driven encoder where there is none). Each domain is
// run whole (every one of the 2^32 words, every one of the 2^24 groups) or as a fixed
// slice of it (the first and the last 2^16 words and 2^20 spread over the range; 2^16
// groups spread over theirs), every tail in both. The work is spread over THREADS
// threads (default: every processor). The last line says whether every value was
// equal, which the runners require.
// usage: objdigest_exhaustive ROTATIONS BASE64 [THREADS]   (each whole or slice)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ExpectedSha1Builds.h"
#include "Module3.h"
#include "Module4.h"
#include "TestSupport.h"

namespace {

using objdigest::Sha1Build;
using objdigest::Word32;

constexpr std::uint64_t kWords = std::uint64_t{1} << 32;
constexpr std::uint64_t kGroups = std::uint64_t{1} << 24;
constexpr std::size_t kChunk = std::size_t{1} << 16;  // words or groups per piece of work
constexpr std::size_t kRunGroups =
    8192;  // groups per run: 24,576 bytes, within Base64Encode's bound
constexpr std::array<std::int16_t, 3> kCounts{1, 5, 30};
// Odd multipliers: i -> i * m modulo 2^32 (2^24) is one-to-one, so that the slice's
// spread part holds distinct values from all over the range.
constexpr std::uint32_t kWordSpread = 0x9E3779B1u;
constexpr std::uint32_t kGroupSpread = 0x9E3779u;
constexpr std::uint64_t kSliceEdgeWords = std::uint64_t{1} << 16;
constexpr std::uint64_t kSliceSpreadWords = std::uint64_t{1} << 20;
constexpr std::uint64_t kSliceGroups = std::uint64_t{1} << 16;

// Domain: the words and the 3-byte groups that a run covers, each whole or a slice.
struct Domain {
  bool wordsWhole, groupsWhole;
  // The k-th word and the k-th 3-byte group (as a 24-bit value) of the domain.
  std::uint64_t words() const {
    return wordsWhole ? kWords : 2 * kSliceEdgeWords + kSliceSpreadWords;
  }
  std::uint32_t word(std::uint64_t k) const {
    if (wordsWhole || k < kSliceEdgeWords) return static_cast<std::uint32_t>(k);
    if (k < 2 * kSliceEdgeWords)
      return static_cast<std::uint32_t>(kWords - 2 * kSliceEdgeWords + k);
    return static_cast<std::uint32_t>(k - 2 * kSliceEdgeWords) * kWordSpread;
  }
  std::uint64_t groups() const { return groupsWhole ? kGroups : kSliceGroups; }
  std::uint32_t group(std::uint64_t k) const {
    return groupsWhole ? static_cast<std::uint32_t>(k)
                       : (static_cast<std::uint32_t>(k) * kGroupSpread) & 0xFFFFFFu;
  }
};

// Mismatches: how many values differed, and the first few, printed as found.
class Mismatches {
 public:
  void Add(const std::string& what) {
    if (count_.fetch_add(1) < 10) {
      const std::lock_guard<std::mutex> hold(print_);
      std::printf("MISMATCH: %s\n", what.c_str());
    }
  }
  std::uint64_t count() const { return count_.load(); }

 private:
  std::atomic<std::uint64_t> count_{0};
  std::mutex print_;
};

// InParallel: work(piece) for every piece from 0 to pieces - 1, on `threads` threads.
template <class Work>
void InParallel(std::uint64_t pieces, unsigned threads, const Work& work) {
  std::atomic<std::uint64_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::uint64_t piece; (piece = next.fetch_add(1)) < pieces;) work(piece);
    });
  }
  for (std::thread& thread : pool) thread.join();
}

Word32 WordOf(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(v));
  return text;
}

void CheckRotations(const Domain& domain, Sha1Build build, unsigned threads, Mismatches& found) {
  const std::uint64_t pieces = (domain.words() + kChunk - 1) / kChunk;
  InParallel(pieces, threads, [&](std::uint64_t piece) {
    std::vector<Word32> words, out(kChunk);
    std::vector<std::uint32_t> values;
    for (std::uint64_t k = piece * kChunk; k < std::min(domain.words(), (piece + 1) * kChunk);
         ++k) {
      values.push_back(domain.word(k));
      words.push_back(WordOf(values.back()));
    }
    for (const std::int16_t n : kCounts) {
      objdigest::WordRotateLeftWith(words.data(), words.size(), n, build, out.data());
      for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint32_t x = values[i];
        const std::uint32_t rotated = (x << n) | (x >> (32 - n));
        if (out[i] != WordOf(rotated)) {
          found.Add(std::string(objdigest::Sha1BuildName(build)) + " build: " + Hex(x) +
                    " rotated by " + std::to_string(n));
        }
      }
    }
  });
}

void CheckBase64(const Domain& domain, unsigned threads, Mismatches& found) {
  const auto check = [&](const objdigest::ByteString& bytes) {
    const std::string encoded = objdigest::Base64Encode(bytes, 0);
    if (encoded != testsupport::OracleBase64(bytes)) {
      std::string hex;
      for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 6); ++i) {
        hex += Hex(bytes[i]).substr(6);
      }
      found.Add("base64 of " + std::to_string(bytes.size()) + " bytes from " + hex + ": " +
                encoded);
    }
  };
  const std::uint64_t pieces = (domain.groups() + kRunGroups - 1) / kRunGroups;
  InParallel(pieces, threads, [&](std::uint64_t piece) {
    objdigest::ByteString run;
    for (std::uint64_t k = piece * kRunGroups;
         k < std::min(domain.groups(), (piece + 1) * kRunGroups); ++k) {
      const std::uint32_t g = domain.group(k);
      const objdigest::ByteString group{static_cast<std::uint8_t>(g >> 16),
                                        static_cast<std::uint8_t>(g >> 8),
                                        static_cast<std::uint8_t>(g)};
      check(group);  // as the tail
      run.insert(run.end(), group.begin(), group.end());
    }
    check(run);  // every group but the last as a group before the tail
  });
  // Every 2-byte and 1-byte tail, alone and after a group.
  InParallel(std::uint64_t{1} << 8, threads, [&](std::uint64_t high) {
    for (unsigned low = 0; low < 256; ++low) {
      check({static_cast<std::uint8_t>(high), static_cast<std::uint8_t>(low)});
      check({0x5A, 0xA5, 0xFF, static_cast<std::uint8_t>(high), static_cast<std::uint8_t>(low)});
    }
    check({static_cast<std::uint8_t>(high)});
    check({0x5A, 0xA5, 0xFF, static_cast<std::uint8_t>(high)});
  });
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// IsDomainMode: whether text is "whole" or "slice".
bool IsDomainMode(std::string_view text) { return text == "whole" || text == "slice"; }

int main(int argc, char** argv) {
  if (argc < 3 || !IsDomainMode(argv[1]) || !IsDomainMode(argv[2])) {
    std::fprintf(stderr,
                 "usage: objdigest_exhaustive ROTATIONS BASE64 [THREADS]   (whole or slice)\n");
    return 2;
  }
  const Domain domain{std::string_view(argv[1]) == "whole", std::string_view(argv[2]) == "whole"};
  const long asked = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 0;
  const unsigned threads =
      asked > 0 ? static_cast<unsigned>(asked) : std::max(1u, std::thread::hardware_concurrency());
  Mismatches found;
  const auto start = std::chrono::steady_clock::now();
  const std::string words = domain.wordsWhole
                                ? "every word (2^32)"
                                : "a fixed slice of " + std::to_string(domain.words()) +
                                      " words (the first and last 2^16, 2^20 spread)";
  for (const Sha1Build build : testsupport::kSha1BuildsSlowestFirst) {
    const bool expected = testsupport::ExpectedToRun(build);
    if (objdigest::Sha1BuildRuns(build) != expected) {
      found.Add(std::string("the ") + objdigest::Sha1BuildName(build) + " build " +
                (expected ? "does not run" : "runs") + " here");
      continue;
    }
    if (!expected) continue;
    const auto begun = std::chrono::steady_clock::now();
    CheckRotations(domain, build, threads, found);
    std::printf("rotation, %s build, n = 1, 5 and 30: %s, %.1f s\n",
                objdigest::Sha1BuildName(build), words.c_str(), SecondsSince(begun));
    std::fflush(stdout);
  }
  const auto begun = std::chrono::steady_clock::now();
  CheckBase64(domain, threads, found);
  std::printf(
      "base64: %s, alone and in runs of %zu; every 2-byte and 1-byte tail, alone and "
      "after a group: %.1f s\n",
      domain.groupsWhole ? "every 3-byte group (2^24)" : "a fixed slice of 2^16 3-byte groups",
      kRunGroups, SecondsSince(begun));
  const std::string run =
      std::string("exhaustive (rotations ") + argv[1] + ", base64 " + argv[2] + ")";
  const std::uint64_t differing = found.count();
  if (differing == 0) {
    std::printf("%s: every value equal, %u threads, %.1f s\n", run.c_str(), threads,
                SecondsSince(start));
    return 0;
  }
  std::printf("%s: %llu values differ\n", run.c_str(), static_cast<unsigned long long>(differing));
  return 1;
}
