// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_COMMANDLINE_H_
#define OBJDIGEST_COMMANDLINE_H_

#include <string>
#include <string_view>
#include <vector>

// TextAfterProgramName: a raw Windows command line without the program's own name and
// the blanks (spaces and tabs) that follow it. A name that starts with a quotation
// mark ends at the next one, and text may follow that directly; any other name ends
// at the first blank outside quotation marks. Everything after is kept byte for byte,
// trailing blanks included.
std::string TextAfterProgramName(std::string_view commandLine);

// SplitArgumentText: the arguments of a command-line text written as "a" "b" "c". The
// first and last characters (the outer quotation marks) are cut off unchecked, and
// the rest is split at every quotation mark, blank, quotation mark, found from the
// left and never overlapping. An empty text, or one of just two characters, gives no
// pieces; a text of one character has no two characters to cut and is a
// std::invalid_argument.
std::vector<std::string> SplitArgumentText(std::string_view argumentText);

#endif  // OBJDIGEST_COMMANDLINE_H_
