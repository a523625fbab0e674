// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_COMMANDLINE_H_
#define OBJDIGEST_COMMANDLINE_H_

// The Windows command line taken apart: the text after the program's name, and the
// arguments of a text written as "a" "b" "c".

#include <string>
#include <string_view>
#include <vector>

namespace objdigest {

// TextAfterProgramName: a raw wide (UTF-16) Windows command line, the text that
// decides the split on Windows, without the program's own name and the blanks that
// follow it. Only U+0020 and U+0009 count as blanks (never U+3000 or any other
// Unicode space), and U+0022 is the quotation mark. A name that starts with a
// quotation mark ends at the next one, and text may follow that directly; any other
// name ends at the first blank outside quotation marks. Everything after is kept unit
// for unit, trailing blanks included.
std::u16string TextAfterProgramName(std::u16string_view commandLine);

// SplitArgumentText: the arguments of a command-line text written as "a" "b" "c". The
// first and last characters (the outer quotation marks) are cut off unchecked as
// UTF-16 characters, a surrogate pair counting as one, and the rest is split at every
// U+0022 U+0020 U+0022, found from the left and never overlapping. An empty text, or
// one of just two characters, gives no pieces; a text of one character (one unit, or
// one surrogate pair) has no two characters to cut and is a std::invalid_argument.
std::vector<std::u16string> SplitArgumentText(std::u16string_view argumentText);

}  // namespace objdigest

#endif  // OBJDIGEST_COMMANDLINE_H_
