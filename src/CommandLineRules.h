// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_COMMANDLINERULES_H_
#define OBJDIGEST_COMMANDLINERULES_H_

// The rules of CommandLine.h for any character type: the Windows program applies
// them to the wide command line, and the tests to 8-bit text too, to hold the two
// against each other.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace objdigest::commandline {

// Only space and tab count as blanks: comparing exact characters keeps bytes of 0x80
// and above, which a signed "c <= ' '" test would take for blanks, and keeps every
// other Unicode space (U+3000, U+2000 to U+2006, ...) in a wide text.
template <typename Char>
bool IsBlank(Char c) {
  return c == Char{' '} || c == Char{'\t'};
}

// FirstCharLength, LastCharLength: the units that the first and the last character
// of a non-empty text take. A byte is a character of the ANSI text;
// in UTF-16 a high surrogate followed by a low one is one character, and any other
// unit, a lone surrogate included, is one.
inline std::size_t FirstCharLength(std::string_view) { return 1; }
inline std::size_t LastCharLength(std::string_view) { return 1; }

inline bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

inline std::size_t FirstCharLength(std::u16string_view text) {
  return text.size() >= 2 && IsHighSurrogate(text[0]) && IsLowSurrogate(text[1]) ? 2 : 1;
}
inline std::size_t LastCharLength(std::u16string_view text) {
  const std::size_t n = text.size();
  return n >= 2 && IsHighSurrogate(text[n - 2]) && IsLowSurrogate(text[n - 1]) ? 2 : 1;
}

template <typename Char>
std::basic_string<Char> CutProgramName(std::basic_string_view<Char> commandLine) {
  constexpr Char kQuote{'"'};
  std::size_t at = 0;
  if (!commandLine.empty() && commandLine[0] == kQuote) {
    const std::size_t closing = commandLine.find(kQuote, 1);
    if (closing == std::basic_string_view<Char>::npos) return {};
    at = closing + 1;
  } else {
    bool quoted = false;
    while (at < commandLine.size() && (quoted || !IsBlank(commandLine[at]))) {
      if (commandLine[at] == kQuote) quoted = !quoted;
      ++at;
    }
  }
  while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
  return std::basic_string<Char>(commandLine.substr(at));
}

template <typename Char>
std::vector<std::basic_string<Char>> Split(std::basic_string_view<Char> argumentText,
                                           std::basic_string_view<Char> delimiter) {
  std::vector<std::basic_string<Char>> pieces;
  if (argumentText.empty()) return pieces;
  const std::size_t first = FirstCharLength(argumentText);
  if (first == argumentText.size()) {
    throw std::invalid_argument("invalid argument: a command line of one character");
  }
  const std::size_t last = LastCharLength(argumentText.substr(first));
  const std::basic_string_view<Char> text =
      argumentText.substr(first, argumentText.size() - first - last);
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(delimiter, start)) != std::basic_string_view<Char>::npos;
       start = at + delimiter.size()) {
    pieces.emplace_back(text.substr(start, at - start));
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

}  // namespace objdigest::commandline

#endif  // OBJDIGEST_COMMANDLINERULES_H_
