// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_FAILURE_H_
#define OBJDIGEST_FAILURE_H_

// The failures that a file operation throws; the process entry turns each into one
// line on standard error.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "Text.h"

namespace objdigest {

// ReportedPath: path as a failure report shows it: QuotedPath, or on Windows, where a
// path is UTF-16 text, QuotedWindowsPath.
inline std::string ReportedPath(std::string_view path) {
#if defined(_WIN32)
  return QuotedWindowsPath(path);
#else
  return QuotedPath(path);
#endif
}

// FileFailure: an operation on the file at path that the system refused with error
// number `error` (an errno value), for example "cannot open 'x': Permission denied".
// Callers capture errno right after the call that failed and pass it here.
inline std::system_error FileFailure(int error, std::string_view action, std::string_view path) {
  return std::system_error(error, std::generic_category(),
                           std::string(action) + ' ' + ReportedPath(path));
}

// FileFailure: an operation on the file at path that failed for a reason of the
// tool's own, for example "cannot read 'x': not an ordinary file".
inline std::runtime_error FileFailure(std::string_view action, std::string_view path,
                                      std::string_view reason) {
  return std::runtime_error(std::string(action) + ' ' + ReportedPath(path) + ": " +
                            std::string(reason));
}

#if defined(_WIN32)
// ThrowWindowsFileFailure: an operation on the file at path that Windows refused with
// the system error code `code` (GetLastError's, read right after the call): a
// FileFailure with the errno value that names the code, or, for a code that none
// names, with the system's own text and the code, for example "cannot create 'x':
// All pipe instances are busy (Windows error 231)".
[[noreturn]] void ThrowWindowsFileFailure(unsigned long code, std::string_view action,
                                          std::string_view path);
#endif

// NewFileBuffer: a buffer of `bytes` bytes for reading the file at path; running out
// of memory for it is a failure that names the file.
inline std::unique_ptr<std::uint8_t[]> NewFileBuffer(std::size_t bytes, std::string_view path) {
  try {
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[bytes]);
  } catch (const std::bad_alloc&) {
    throw FileFailure("cannot read", path, "out of memory");
  }
}

}  // namespace objdigest

#endif  // OBJDIGEST_FAILURE_H_
