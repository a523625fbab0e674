#ifndef OBJDIGEST_MODULE1_H_
#define OBJDIGEST_MODULE1_H_

#include <string>

// Main: the whole run for one command line. argumentText holds three arguments, each
// in quotation marks and separated by single blanks: the descriptor's other fields,
// the path of the data file and the path of the result file. Writes the base64 SHA-1
// digest of the data file and the base64 SHA-1 digest of the fields followed by
// "SHA1D" and that first line, separated and ended by CR LF, to the result file and
// returns true. Returns false, having touched no file, when the command line does not
// split into exactly three non-empty pieces or the data file is not found. Any other
// failure is thrown: std::system_error for a file that cannot be read or written,
// std::invalid_argument for a command line of one character.
bool Main(const std::string& argumentText);

#endif  // OBJDIGEST_MODULE1_H_
