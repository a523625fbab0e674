// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_HEXDIGITS_H_
#define OBJDIGEST_HEXDIGITS_H_

// The hexadecimal digits that the digest is written and read in.

#include <string_view>

namespace objdigest {

// The uppercase hexadecimal digits, by value.
inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// HexDigitValue: the value of one hexadecimal digit, either case; 0 for any other
// character (the callers read only the digest's own digit texts).
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace objdigest

#endif  // OBJDIGEST_HEXDIGITS_H_
