// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_WILDCARD_H_
#define OBJDIGEST_WILDCARD_H_

// The wildcard match of a directory search, in UTF-8 characters.

#include <string_view>

namespace objdigest {

// MatchesWildcard: whether name matches pattern as a directory search matches names:
// '*' stands for any run of characters, '?' for exactly one character, and every other
// character for itself. A character is a well-formed UTF-8 sequence or, failing that,
// a single byte, whatever the locale.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace objdigest

#endif  // OBJDIGEST_WILDCARD_H_
