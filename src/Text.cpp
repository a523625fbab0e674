// SPDX-License-Identifier: MIT
#include "Text.h"

#include <cstdint>

#include "HexDigits.h"

namespace objdigest {

namespace {

// Converts text between UTF-8 and UTF-16, escapes paths for display and chooses the form in which
// Windows opens a path. The UTF-8 scans step through the text by Utf8CharLength, which gives 1
// both for ASCII and for a malformed byte, so each caller tells the two apart by the byte's value.
// A lone surrogate's three-byte form counts as malformed there, so the functions that accept it
// test for it separately and set the length to 3 themselves.
constexpr char16_t kReplacement = 0xFFFD;
constexpr char32_t kFirstSurrogate = 0xD800, kFirstLowSurrogate = 0xDC00, kPastSurrogates = 0xE000,
                   kFirstSupplementary = 0x10000;

// The cast matters where char is signed: 0xE9 would otherwise compare as a negative number. There
// is no bounds check, so at must be below text.size().
std::uint8_t ByteAt(std::string_view text, std::size_t at) {
  return static_cast<std::uint8_t>(text[at]);
}

// The size test comes first, so a position past the end gives false without being read; this is
// how a sequence cut short is noticed.
bool InRange(std::string_view text, std::size_t at, std::uint8_t low, std::uint8_t high) {
  return at < text.size() && ByteAt(text, at) >= low && ByteAt(text, at) <= high;
}

// Surrogate codes are not refused: 0xD800 takes the three-byte branch and becomes ED A0 80. For an
// ordinary character, 0x20AC gives E2 82 AC.
void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < kFirstSupplementary) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

// Requires at < text.size(), since the lead byte is read unchecked. The result is never 0, so a
// loop that adds it always advances.
std::size_t Utf8CharLength(std::string_view text, std::size_t at) {
  const std::uint8_t lead = ByteAt(text, at);
  const std::size_t next = at + 1;
  // Leads C0 and C1 are left out because they could only start overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) return InRange(text, next, 0x80, 0xBF) ? 2 : 1;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // E0 needs A0..BF next (no overlong forms), ED needs 80..9F (no surrogates).
    const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
    const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
    return InRange(text, next, low, high) && InRange(text, next + 1, 0x80, 0xBF) ? 3 : 1;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // F0 needs 90..BF next (no overlong forms), F4 needs 80..8F (nothing past U+10FFFF).
    const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
    const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
    return InRange(text, next, low, high) && InRange(text, next + 1, 0x80, 0xBF) &&
                   InRange(text, next + 2, 0x80, 0xBF)
               ? 4
               : 1;
  }
  // ASCII, a stray continuation byte and a lead that cannot start a sequence all end here.
  return 1;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    const bool high = code >= kFirstSurrogate && code < kFirstLowSurrogate;
    // Only a high unit directly followed by a low one is joined; any other surrogate goes on
    // unchanged as its own code.
    if (high && i + 1 < text.size() && text[i + 1] >= kFirstLowSurrogate &&
        text[i + 1] < kPastSurrogates) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      code = kFirstSupplementary + ((code - kFirstSurrogate) << 10) +
             (char32_t{text[i + 1]} - kFirstLowSurrogate);
      // Skips the low unit, already used in this character.
      ++i;
    }
    AppendUtf8(code, out);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::uint8_t lead = ByteAt(text, at);
    std::size_t length = Utf8CharLength(text, at);
    // A lone surrogate's three-byte form, as Utf16ToUtf8 writes it.
    if (length == 1 && lead == 0xED && InRange(text, at + 1, 0xA0, 0xBF) &&
        InRange(text, at + 2, 0x80, 0xBF)) {
      length = 3;
    }
    char32_t code = 0;
    switch (length) {
      case 1:
        // Only the one byte is consumed, so a sequence cut short such as E2 82 at the end yields
        // two replacement characters.
        code = lead < 0x80 ? lead : kReplacement;
        break;
      case 2:
        code = (char32_t{lead} & 0x1F) << 6 | (char32_t{ByteAt(text, at + 1)} & 0x3F);
        break;
      case 3:
        code = (char32_t{lead} & 0x0F) << 12 | (char32_t{ByteAt(text, at + 1)} & 0x3F) << 6 |
               (char32_t{ByteAt(text, at + 2)} & 0x3F);
        break;
      default:
        code = (char32_t{lead} & 0x07) << 18 | (char32_t{ByteAt(text, at + 1)} & 0x3F) << 12 |
               (char32_t{ByteAt(text, at + 2)} & 0x3F) << 6 |
               (char32_t{ByteAt(text, at + 3)} & 0x3F);
        break;
    }
    // Reverses the joining in Utf16ToUtf8: 0x1F600 less 0x10000 is 0xF600, whose upper bits give
    // D83D and lower ten DE00.
    if (code >= kFirstSupplementary) {
      code -= kFirstSupplementary;
      out += static_cast<char16_t>(kFirstSurrogate + (code >> 10));
      out += static_cast<char16_t>(kFirstLowSurrogate + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    at += length;
  }
  return out;
}

namespace {

// IsLoneSurrogateAt: whether text[at] starts the three-byte form that Utf16ToUtf8
// gives a lone surrogate (ED A0..BF 80..BF), which is no well-formed UTF-8.
bool IsLoneSurrogateAt(std::string_view text, std::size_t at) {
  return ByteAt(text, at) == 0xED && InRange(text, at + 1, 0xA0, 0xBF) &&
         InRange(text, at + 2, 0x80, 0xBF);
}

// Quoted: QuotedPath, or with wide set QuotedWindowsPath.
std::string Quoted(std::string_view path, bool wide) {
  const auto appendEscape = [](std::uint8_t byte, std::string& out) {
    out += "\\x";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
  };
  const auto appendUnit = [](unsigned unit, std::string& out) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0x0F];
  };
  std::string quoted = "'";
  for (std::size_t at = 0; at < path.size();) {
    const char c = path[at];
    const auto byte = static_cast<std::uint8_t>(c);
    std::size_t length = Utf8CharLength(path, at);
    if (c == '\\' || c == '\'') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (wide && IsLoneSurrogateAt(path, at)) {
      // A lone surrogate, in the three bytes that Utf16ToUtf8 gives it.
      length = 3;
      appendUnit(0xD000u | (unsigned{ByteAt(path, at + 1)} & 0x3Fu) << 6 |
                     (unsigned{ByteAt(path, at + 2)} & 0x3Fu),
                 quoted);
    } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && length == 1)) {
      // A C0 control, DEL, or a byte that is not part of well-formed UTF-8.
      appendEscape(byte, quoted);
    } else if (byte == 0xC2 && ByteAt(path, at + 1) < 0xA0) {
      // A C1 control, U+0080 to U+009F: each byte of its UTF-8 form, or on Windows
      // the unit of the wide path.
      if (wide) {
        // Reading the second byte is within bounds, as a C2 without a valid continuation was
        // escaped by the branch before. That byte equals the code itself: C2 85 is U+0085.
        appendUnit(ByteAt(path, at + 1), quoted);
      } else {
        appendEscape(byte, quoted);
        appendEscape(ByteAt(path, at + 1), quoted);
      }
    } else {
      quoted.append(path.substr(at, length));
    }
    at += length;
  }
  quoted += '\'';
  return quoted;
}

}  // namespace

bool IsWindowsUtf8(std::string_view text) {
  bool afterHighSurrogate = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = Utf8CharLength(text, at);
    bool highSurrogate = false;
    if (IsLoneSurrogateAt(text, at)) {
      // ED A0..AF is a high surrogate's form, ED B0..BF a low one's.
      highSurrogate = ByteAt(text, at + 1) < 0xB0;
      // A high form directly before a low one would come back from Utf16ToUtf8 as four bytes, so
      // the text could not round-trip. Low before high, or two highs, pass.
      if (!highSurrogate && afterHighSurrogate) return false;
      length = 3;
    } else if (length == 1 && ByteAt(text, at) >= 0x80) {
      return false;
    }
    // Any other character between the two halves clears the flag, so they count as lone again.
    afterHighSurrogate = highSurrogate;
    at += length;
  }
  return true;
}

// A path ending in a separator has an empty last component and gives false; marks in earlier
// components are ignored.
bool HoldsWindowsSearchMarks(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  const std::string_view last =
      separator == std::string_view::npos ? path : path.substr(separator + 1);
  return last.find_first_of("<>\"") != std::string_view::npos;
}

std::string QuotedPath(std::string_view path) { return Quoted(path, false); }

std::string QuotedWindowsPath(std::string_view path) { return Quoted(path, true); }

std::u16string WindowsPathToOpen(std::u16string_view given, std::u16string_view fullPath) {
  constexpr std::u16string_view kLongForm = u"\\\\?\\", kDeviceForm = u"\\\\.\\",
                                kUncLongForm = u"\\\\?\\UNC\\", kUncStart = u"\\\\";
  // The given path's prefix is tested before its length matters, so a prefixed path is never
  // prefixed twice.
  if (given.starts_with(kLongForm) || given.starts_with(kDeviceForm) ||
      fullPath.size() < kWindowsLongPathFrom) {
    return std::u16string(given);
  }
  if (fullPath.starts_with(kLongForm) || fullPath.starts_with(kDeviceForm)) {
    return std::u16string(fullPath);
  }
  // Must follow the test above, because the long and device forms begin with two backslashes too.
  // The two are dropped: \\server\share\f becomes \\?\UNC\server\share\f.
  if (fullPath.starts_with(kUncStart)) {
    return std::u16string(kUncLongForm) + std::u16string(fullPath.substr(kUncStart.size()));
  }
  return std::u16string(kLongForm) + std::u16string(fullPath);
}

}  // namespace objdigest
