// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_BYTESTRING_H_
#define OBJDIGEST_BYTESTRING_H_

// The byte sequence that every unit passes around: file content, text to hash, raw
// digests.

#include <cstdint>
#include <string_view>
#include <vector>

namespace objdigest {

// A sequence of 8-bit values, 0 to 255: file content, text to hash, raw digests.
using ByteString = std::vector<std::uint8_t>;

// BytesOf: the bytes of a text, one byte per character, unchanged.
inline ByteString BytesOf(std::string_view text) { return ByteString(text.begin(), text.end()); }

}  // namespace objdigest

#endif  // OBJDIGEST_BYTESTRING_H_
