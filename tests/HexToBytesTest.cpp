// SPDX-License-Identifier: MIT
// HexToBytes (Module2): the digest's hexadecimal text read as bytes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "ByteString.h"
#include "Module2.h"

using namespace objdigest;

namespace {

// An odd digit count is paired from the left, so the last digit alone becomes a byte's low half:
// "ABC" gives AB and 0C, not 0A and BC. Empty text gives no bytes, and letters count in either
// case.
TEST(HexToBytes, ReadsPairsAndALastSingleDigit) {
  struct Case {
    std::string_view hex;
    ByteString bytes;
  };
  const std::array<Case, 5> kCases{
      {{"", {}},
       {"0A", {0x0A}},
       {"ff00", {0xFF, 0x00}},
       {"ABC", {0xAB, 0x0C}},
       {"DA39A3EE5E6B4B0D3255BFEF95601890AFD80709",
        {0xDA, 0x39, 0xA3, 0xEE, 0x5E, 0x6B, 0x4B, 0x0D, 0x32, 0x55,
         0xBF, 0xEF, 0x95, 0x60, 0x18, 0x90, 0xAF, 0xD8, 0x07, 0x09}}}};
  for (const Case& c : kCases) EXPECT_EQ(HexToBytes(std::string(c.hex)), c.bytes) << c.hex;
}

}  // namespace
