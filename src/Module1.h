// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_MODULE1_H_
#define OBJDIGEST_MODULE1_H_

#include <string>
#include <string_view>
#include <vector>

namespace objdigest {

// What separates the arguments in a command-line text: quotation mark, blank,
// quotation mark. No argument may hold it, on any system.
inline constexpr std::string_view kArgumentDelimiter = "\" \"";

// Main: the whole run on the command line's arguments: the descriptor's other fields,
// the path of the data file and the path of the result file. Writes the base64 SHA-1
// digest of the data file and the base64 SHA-1 digest of the fields followed by
// "SHA1D" and that first line, separated and ended by CR LF, to the result file and
// returns true. Returns false, having touched no file, unless there are exactly three
// arguments, each non-empty and none holding kArgumentDelimiter, and the data file is
// found. Any other failure is thrown, naming the file: std::system_error, or
// std::runtime_error for a data file that is not an ordinary file, that became
// shorter or changed while it was read, or for memory that ran out.
bool Main(std::vector<std::string> arguments);

}  // namespace objdigest

#endif  // OBJDIGEST_MODULE1_H_
