#ifndef OBJDIGEST_COMMANDLINE_H_
#define OBJDIGEST_COMMANDLINE_H_

#include <string>
#include <string_view>

// TextAfterProgramName: a raw Windows command line without the program's own name and
// the blanks (spaces and tabs) that follow it. A name that starts with a quotation
// mark ends at the next one, and text may follow that directly; any other name ends
// at the first blank outside quotation marks. Everything after is kept byte for byte,
// trailing blanks included.
std::string TextAfterProgramName(std::string_view commandLine);

#endif  // OBJDIGEST_COMMANDLINE_H_
