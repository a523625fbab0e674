// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_MODULE1_H_
#define OBJDIGEST_MODULE1_H_

// The program's run (Main) on its three arguments, and the pieces of it that the
// library calls too: the argument check, the data digest line, the checksum line and
// the result text.

#include <cstddef>
#include <cstdint>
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
// shorter or changed while it was read, for memory that ran out, or for a Windows
// error that no errno value names.
bool Main(std::vector<std::string> arguments);

// The pieces of Main that the library calls as well, so that both give the same
// checks, digests and failures.

// IsUsableArgument: non-empty, and free of kArgumentDelimiter, which a command-line
// text would split it at.
bool IsUsableArgument(std::string_view argument);

// DataFileDigest: the data digest line of the file at path, digested as it is read
// (ReadOrdinaryFile), so that only one chunk of it is ever held.
std::string DataFileDigest(const std::string& path);

// DataBytesDigest: the data digest line of count bytes in memory.
std::string DataBytesDigest(const std::uint8_t* bytes, std::size_t count);

// ChecksumDigest: the checksum line of the fields and a data digest line, hashed where
// they stand: nothing beyond a block of the digest is held for a field of any size.
std::string ChecksumDigest(std::string_view fields, std::string_view dataDigest);

// ResultText: the two lines as Main hands them to WriteOutputFile: the data digest,
// CR LF, the checksum.
std::string ResultText(const std::string& dataDigest, const std::string& checksum);

// ResultItem: the result's 60 bytes as Main's result file holds them: the ResultText
// of dataDigest and of the checksum line of fields with it, printed as WriteOutputFile
// prints it.
std::string ResultItem(std::string_view fields, const std::string& dataDigest);

}  // namespace objdigest

#endif  // OBJDIGEST_MODULE1_H_
