// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_MODULE2_H_
#define OBJDIGEST_MODULE2_H_

// The file side of the run: hexadecimal text to bytes, whether the data file exists,
// and the result file written as one printed item.

#include <string>

#include "ByteString.h"

namespace objdigest {

// HexToBytes: one byte per pair of hexadecimal digits, first pair first; a last
// single digit becomes a byte of its own. Not a validating parser: it is given the
// digest's own uppercase text.
ByteString HexToBytes(std::string hex);

// FileExists: whether a directory search finds an ordinary file for path (see
// FindOrdinaryFile). Every failure of the lookup answers false, but one where the
// process's own memory or file descriptors ran out, which is thrown, naming the path,
// as ResourcesExhausted (Failure.h).
bool FileExists(std::string path);

// PrintedItem: text as WriteOutputFile prints it to the file: text and CR LF.
std::string PrintedItem(const std::string& text);

// WriteOutputFile: creates or truncates the file at path and prints text to it as one
// item, which ends with CR LF. A file that cannot be opened, written or closed is a
// failure naming the path (see WriteNewFile).
void WriteOutputFile(const std::string& path, const std::string& text);

}  // namespace objdigest

#endif  // OBJDIGEST_MODULE2_H_
