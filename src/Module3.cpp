// SPDX-License-Identifier: MIT
#include "Module3.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "ExactDoubles.h"

namespace objdigest {

namespace {

// PowerOfTwo: 2^n, exactly, as a double: the same value as std::pow(2.0, n), without
// a library call (each result file needs some two hundred). The digit positions here
// are 0 to 31.
double PowerOfTwo(int n) {
  if (n >= 0 && n < 63) return static_cast<double>(std::uint64_t{1} << n);
  return std::ldexp(1.0, n);
}

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr std::size_t kGroupBytes = 3;
constexpr std::size_t kGroupChars = 4;
constexpr std::size_t kByteDigits = 8;
constexpr std::size_t kSextetDigits = 6;
constexpr std::string_view kLineEnd = "\r\n";
static_assert(kAlphabet.size() == std::size_t{1} << kSextetDigits);
static_assert(kGroupBytes * kByteDigits == kGroupChars * kSextetDigits);

// RoundToInt32: a double that is known to hold a small integer, as an int32_t; a value
// outside int32_t is an overflow failure rather than undefined behaviour.
std::int32_t RoundToInt32(double v) {
  const double rounded = std::nearbyint(v);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
    throw std::overflow_error("overflow in base64 digit arithmetic");
  }
  return static_cast<std::int32_t>(rounded);
}

char AlphabetChar(const std::string& sextet) {
  return kAlphabet[static_cast<std::size_t>(FromBinaryDigits(sextet))];
}

// AppendGroup: the four characters of up to three bytes; `present` of them are real
// bytes, and the characters that only padding bytes feed become '='.
void AppendGroup(const ByteString& data, std::size_t start, std::size_t present,
                 std::string& text) {
  const std::string d1 = ToBinaryDigits(data[start]);
  const std::string d2 = present >= 2 ? ToBinaryDigits(data[start + 1]) : "0";
  const std::string d3 = present >= 3 ? ToBinaryDigits(data[start + 2]) : "0";
  std::string g1, g2, g3, g4;
  SplitInto6BitGroups(d1, d2, d3, g1, g2, g3, g4);
  text += AlphabetChar(g1);
  text += AlphabetChar(g2);
  text += present >= 2 ? AlphabetChar(g3) : kPad;
  text += present >= 3 ? AlphabetChar(g4) : kPad;
}

}  // namespace

std::string ToBinaryDigits(std::int32_t value) {
  if (value < 0) throw std::invalid_argument("negative value for binary digits");
  if (value == 0) return "0";
  std::string text;
  std::int32_t previous = 0;
  std::int32_t k = 0;
  while (value != 0) {
    // For 1 to 255 the integer part of ln(value) / ln(2) is exactly the position of
    // the highest set bit; the tests check every byte value.
    k = static_cast<std::int32_t>(std::log(static_cast<double>(value)) / std::log(2.0));
    if (previous == 0) previous = k + 1;
    text.append(static_cast<std::size_t>(previous - k - 1), '0');
    text += '1';
    value = RoundToInt32(static_cast<double>(value) - PowerOfTwo(k));
    previous = k;
  }
  text.append(static_cast<std::size_t>(k), '0');
  return text;
}

std::int32_t FromBinaryDigits(const std::string& digits) {
  std::int32_t total = 0;
  const std::size_t length = digits.size();
  for (std::size_t i = length; i >= 1; --i) {
    const double digit = digits[i - 1] - '0';
    total = RoundToInt32(PowerOfTwo(static_cast<int>(length - i)) * digit + total);
  }
  return total;
}

void SplitInto6BitGroups(const std::string& d1, const std::string& d2, const std::string& d3,
                         std::string& g1, std::string& g2, std::string& g3, std::string& g4) {
  // The last eight characters of "0000000" followed by the text, built in place; the
  // groups are assigned from them without a text in between.
  const auto pad = [](const std::string& digits) {
    std::string padded(kByteDigits - 1, '0');
    padded += digits;
    if (padded.size() < kByteDigits) throw std::out_of_range("an empty binary-digit text");
    padded.erase(0, padded.size() - kByteDigits);
    return padded;
  };
  const std::string p1 = pad(d1), p2 = pad(d2), p3 = pad(d3);
  g1.assign(p1, 0, 6);
  g2.assign(p1, 6, 2).append(p2, 0, 4);
  g3.assign(p2, 4, 4).append(p3, 0, 2);
  g4.assign(p3, 2, 6);
}

std::string Base64Encode(const ByteString& data, int width) {
  const std::size_t length = data.size();
  if (length == 0) return {};
  std::string text;
  text.reserve((length + kGroupBytes - 1) / kGroupBytes * kGroupChars);
  // Every group but the last; the last one, full or not, is the tail below.
  std::size_t start = 0;
  for (; start + kGroupBytes < length; start += kGroupBytes) {
    AppendGroup(data, start, kGroupBytes, text);
  }
  AppendGroup(data, start, length - start, text);
  if (width <= 0) return text;

  const std::size_t lineChars = static_cast<std::size_t>(width);
  std::string lines;
  lines.reserve(text.size() + (text.size() / lineChars) * kLineEnd.size());
  for (std::size_t at = 0; at < text.size(); at += lineChars) {
    if (at != 0) lines += kLineEnd;
    lines.append(text, at, lineChars);
  }
  return lines;
}

}  // namespace objdigest
