// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_MODULE3_H_
#define OBJDIGEST_MODULE3_H_

// Base64 (RFC 4648, standard alphabet, '=' padding), worked out through texts of
// binary digits rather than bit operations.

#include <cstdint>
#include <string>

#include "ByteString.h"

namespace objdigest {

// Base64Encode: RFC 4648 base64 of data with '=' padding. A width <= 0 gives one
// unbroken line; a positive width puts CR LF after every `width` characters, with
// no line end after the last line.
std::string Base64Encode(const ByteString& data, int width);

// ToBinaryDigits: value (0 to 255) in binary, most significant digit first, with no
// leading zeros; "0" for zero. The highest set bit is found with logarithms.
std::string ToBinaryDigits(std::int32_t value);

// FromBinaryDigits: the value of a text of '0' and '1' digits, most significant first.
std::int32_t FromBinaryDigits(const std::string& digits);

// SplitInto6BitGroups: pads three binary-digit texts to eight digits each and cuts
// their 24 digits into four texts of six digits, g1 to g4.
void SplitInto6BitGroups(const std::string& d1, const std::string& d2, const std::string& d3,
                         std::string& g1, std::string& g2, std::string& g3, std::string& g4);

}  // namespace objdigest

#endif  // OBJDIGEST_MODULE3_H_
