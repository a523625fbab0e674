// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_TEXT_H_
#define OBJDIGEST_TEXT_H_

// Byte-level text helpers that every system shares: characters in UTF-8, the
// conversions between UTF-8 and UTF-16 that the Windows program needs, the form in
// which a failure report shows a path, and the form in which Windows opens one. The
// Windows rules are plain text work, compiled on every system so that the unit tests
// hold them natively too, not only under wine.

#include <cstddef>
#include <string>
#include <string_view>

namespace objdigest {

// Utf8CharLength: the length in bytes of the character that starts at text[at]: the
// length of the well-formed UTF-8 sequence there (Unicode, table 3-7: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 1 for any other byte.
std::size_t Utf8CharLength(std::string_view text, std::size_t at);

// Utf16ToUtf8: UTF-16 text as UTF-8. A lone surrogate, which Windows allows in a
// name, is kept as its own three-byte form (as WTF-8 does), so that Utf8ToUtf16 gives
// back exactly the original units.
std::string Utf16ToUtf8(std::u16string_view text);

// Utf8ToUtf16: the inverse of Utf16ToUtf8. A byte that starts no sequence, or a
// sequence cut short, becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// IsWindowsUtf8: whether text is what Utf16ToUtf8 gives for some UTF-16 text, the
// form in which a path reaches the wide calls exactly: well-formed UTF-8, in which a
// lone surrogate may stand in its three-byte form. The three-byte forms of a high and
// a low surrogate one after the other are none (Utf16ToUtf8 writes that pair as the
// four bytes of its character), nor is an overlong form, a byte that starts no
// sequence, a sequence cut short, or anything above U+10FFFF.
bool IsWindowsUtf8(std::string_view text);

// HoldsWindowsSearchMarks: whether the last component of path (after its last '\'
// or '/') holds '<', '>' or '"'. No Windows name holds one, and the system's
// directory search takes each as a wildcard of its own (DOS_STAR, DOS_QM, DOS_DOT).
bool HoldsWindowsSearchMarks(std::string_view path);

// QuotedPath: path in single quotation marks for a failure report, written so that
// the report stays one line, reads one way only and sends nothing to a terminal raw:
// a backslash becomes \\ and a quotation mark \'; C0 controls and DEL become \n,
// \r, \t or \xHH; a C1 control (U+0080 to U+009F) becomes the \xHH of each byte of
// its UTF-8 form, and a byte that is not part of well-formed UTF-8 its own \xHH.
// Every other character is kept as it is.
std::string QuotedPath(std::string_view path);

// QuotedWindowsPath: QuotedPath by the Windows rule, which applies to the wide path,
// here in the form that Utf16ToUtf8 gives it: the same escapes, except that a C1
// control becomes \uHHHH, the UTF-16 unit it is, and so does a lone surrogate, which
// no code page can show. (A byte outside any sequence, which no wide path gives,
// stays \xHH.) The report that holds it is then written in the ANSI code page, where
// a character without an exact equivalent becomes \uHHHH too.
std::string QuotedWindowsPath(std::string_view path);

// From this length of its full path on, a path goes to the Windows wide calls in its
// long form (\\?\...): the plain form is limited to MAX_PATH (260) units with the
// terminating null, and a directory in it to 12 fewer.
inline constexpr std::size_t kWindowsLongPathFrom = 260 - 12;

// WindowsPathToOpen: the form in which the Windows wide calls open the path `given`,
// whose full path (GetFullPathNameW: absolute, with the current directory, "." and
// ".." resolved) is fullPath. The length of the full path decides, since a short
// relative path below a deep current directory exceeds MAX_PATH too: below
// kWindowsLongPathFrom units the path as given; from there on the full path in the
// long form, \\?\C:\... or \\?\UNC\server\share\..., which the system takes
// without a length limit and without changing it. A path given in the \\?\ or
// \\.\ form already is opened as it is.
std::u16string WindowsPathToOpen(std::u16string_view given, std::u16string_view fullPath);

}  // namespace objdigest

#endif  // OBJDIGEST_TEXT_H_
