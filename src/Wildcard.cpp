// SPDX-License-Identifier: MIT
#include "Wildcard.h"

#include <cstddef>

#include "Text.h"

namespace objdigest {

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t p = 0, n = 0;
  // The character after the last '*' seen, and where in name that '*' now ends: on a
  // mismatch the '*' takes one more character and matching resumes there. Greedy with
  // one backtracking point is enough for '*' and '?', and stays linear in practice.
  std::size_t afterStar = kNone, starEnd = 0;
  while (n < name.size()) {
    // '*' first: a '*' in the pattern is a wildcard even where the name holds a '*'.
    if (p < pattern.size() && pattern[p] == '*') {
      afterStar = ++p;
      starEnd = n;
      continue;
    }
    if (p < pattern.size()) {
      const std::size_t nameChar = Utf8CharLength(name, n);
      if (pattern[p] == '?') {
        ++p;
        n += nameChar;
        continue;
      }
      const std::size_t patternChar = Utf8CharLength(pattern, p);
      if (patternChar == nameChar && pattern.substr(p, patternChar) == name.substr(n, nameChar)) {
        p += patternChar;
        n += nameChar;
        continue;
      }
    }
    if (afterStar == kNone) return false;
    starEnd += Utf8CharLength(name, starEnd);
    n = starEnd;
    p = afterStar;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace objdigest
