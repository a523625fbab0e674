// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_FAILURE_H_
#define OBJDIGEST_FAILURE_H_

// The failures that a file operation throws; the process entry turns each into one
// line on standard error.

#include <cerrno>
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

// FailureReason: the kind of failure that a report tells, which the library hands its
// callers beside the report (objdigest.h's OBJDIGEST_REASON_*, the same numbers).
// The result file's failures, which only the program meets, are kOther.
enum class FailureReason : int {
  kNone = 0,
  kInvalidArgument = 1,
  kPathNotUtf8 = 2,
  kCannotSearch = 3,
  kCannotOpen = 4,
  kCannotRead = 5,
  kNotOrdinaryFile = 6,
  kBecameShorter = 7,
  kChangedWhileRead = 8,
  kOutOfMemory = 9,
  kOther = 10,
};

// ToldFailure: what a failure tells beside its report: its kind, and the system's own
// error number (an errno value, or on Windows the system error code) where the system
// refused something, 0 where it did not.
struct ToldFailure {
  FailureReason reason;
  long systemError;
};

// SystemFileFailure: a failure that the system's error number `error` (an errno
// value) words, as std::system_error words it.
class SystemFileFailure : public std::system_error, public ToldFailure {
 public:
  SystemFileFailure(FailureReason kind, int error, long number, const std::string& text)
      : std::system_error(error, std::generic_category(), text), ToldFailure{kind, number} {}
};

// OwnFileFailure: a failure for a reason of the tool's own, or one whose system error
// no errno value names.
class OwnFileFailure : public std::runtime_error, public ToldFailure {
 public:
  OwnFileFailure(FailureReason kind, long number, const std::string& text)
      : std::runtime_error(text), ToldFailure{kind, number} {}
};

// FileFailure: an operation on the file at path that the system refused with error
// number `error` (an errno value), for example "cannot open 'x': Permission denied".
// Callers capture errno right after the call that failed and pass it here; the
// system error told is `error` unless systemError gives another (Windows' own code).
inline SystemFileFailure FileFailure(FailureReason reason, int error, std::string_view action,
                                     std::string_view path, long systemError = -1) {
  return SystemFileFailure(reason, error, systemError < 0 ? error : systemError,
                           std::string(action) + ' ' + ReportedPath(path));
}

// FileFailure: an operation on the file at path that failed for a reason of the
// tool's own, for example "cannot read 'x': not an ordinary file".
inline OwnFileFailure FileFailure(FailureReason reason, std::string_view action,
                                  std::string_view path, std::string_view text,
                                  long systemError = 0) {
  return OwnFileFailure(reason, systemError,
                        std::string(action) + ' ' + ReportedPath(path) + ": " + std::string(text));
}

// ResourcesExhausted: a failure because the process's own resources ran out, its
// memory or its file descriptors, not because of anything about a file. A search that
// meets it has not learnt whether the file exists, so FileExists throws it on.
class ResourcesExhausted : public std::runtime_error, public ToldFailure {
 public:
  ResourcesExhausted(const std::string& text, long number)
      : std::runtime_error(text), ToldFailure{FailureReason::kCannotSearch, number} {}
};

// IsExhaustion: whether the errno value `error` tells that the process's own
// resources ran out: memory (ENOMEM) or file descriptors (EMFILE, ENFILE).
inline bool IsExhaustion(int error) {
  return error == ENOMEM || error == EMFILE || error == ENFILE;
}

// SearchExhausted: the search for the file at path stopped with the errno value
// `error`, which IsExhaustion holds, for example "cannot search for 'd/*.bin': Too
// many open files".
inline ResourcesExhausted SearchExhausted(int error, std::string_view path) {
  return ResourcesExhausted(
      FileFailure(FailureReason::kCannotSearch, error, "cannot search for", path).what(), error);
}

// HandledFailureText: the report for the failure being handled, called only inside a
// catch block: its own text, or the tool's words where the C++ runtime's would be
// all the report says ("out of memory" for an allocation or a length that no memory
// holds, std::length_error's "basic_string::_M_create" among them). The text lives as
// long as that catch block. Allocates nothing.
inline const char* HandledFailureText() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::length_error&) {
    return "out of memory";
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "unknown failure";
  }
}

// HandledFailureTold: what the failure being handled tells beside its report, called
// only inside a catch block: its own kind and system error, or kOutOfMemory where
// HandledFailureText gives "out of memory", or kOther.
inline ToldFailure HandledFailureTold() noexcept {
  try {
    throw;
  } catch (const ToldFailure& told) {
    return told;
  } catch (const std::bad_alloc&) {
    return {FailureReason::kOutOfMemory, 0};
  } catch (const std::length_error&) {
    return {FailureReason::kOutOfMemory, 0};
  } catch (...) {
    return {FailureReason::kOther, 0};
  }
}

// NewFileBuffer: a buffer of `bytes` bytes for reading the file at path; running out
// of memory for it is a failure that names the file.
inline std::unique_ptr<std::uint8_t[]> NewFileBuffer(std::size_t bytes, std::string_view path) {
  try {
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[bytes]);
  } catch (const std::bad_alloc&) {
    throw FileFailure(FailureReason::kOutOfMemory, "cannot read", path, "out of memory");
  }
}

}  // namespace objdigest

#endif  // OBJDIGEST_FAILURE_H_
