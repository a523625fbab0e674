// SPDX-License-Identifier: MIT
// Throughput of the digest and of its pieces. Measures only; nothing here gates a build.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "ByteString.h"
#include "Module3.h"
#include "Module4.h"

using namespace objdigest;

namespace {

// The pattern is fixed, so runs compare alike. As 131 is odd, the 256 byte values all occur before
// it repeats: 7, 138, 13 and so on.
ByteString Filler(std::size_t length) {
  ByteString bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return bytes;
}

// BM_Digest: one digest function over a message of state.range(0) bytes.
void BM_Digest(benchmark::State& state, std::string (*digest)(const ByteString&)) {
  // Built before the loop, so that filling the message stays out of the timing.
  const ByteString message = Filler(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string hex = digest(message);
    benchmark::DoNotOptimize(hex);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_Digest, Sha1Hex, &Sha1Hex)->Arg(64)->Arg(4 << 10)->Arg(1 << 20);
// Fixes the build, because BM_Digest takes a function of the message alone.
std::string Sha1HexPortable(const ByteString& message) {
  return Sha1HexWith(message, Sha1Build::kPortable);
}
BENCHMARK_CAPTURE(BM_Digest, Sha1HexPortable, &Sha1HexPortable)->Arg(1 << 20);

void BM_WordRotateLeft(benchmark::State& state) {
  Word32 word = {0xEF, 0xCD, 0xAB, 0x89};
  const std::int16_t count = 5;
  for (auto _ : state) {
    // Each rotation takes the previous result, so the calls form a chain and cannot overlap: the
    // figure reflects latency.
    word = WordRotateLeft(word, count);
    benchmark::DoNotOptimize(word);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sizeof word));
}
BENCHMARK(BM_WordRotateLeft);

void BM_Base64Encode(benchmark::State& state) {
  // Twenty bytes is the length of a SHA-1 digest, and encodes to 28 characters.
  const ByteString digest = Filler(20);
  for (auto _ : state) {
    std::string text = Base64Encode(digest, 0);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(digest.size()));
}
BENCHMARK(BM_Base64Encode);

}  // namespace

BENCHMARK_MAIN();
