// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_HPP_
#define OBJDIGEST_HPP_

// objdigest's library for C++ (C++17 or later): inline functions over the C interface
// of objdigest.h, whose rules hold here too. Everything here is compiled into the
// caller's program, so that no C++ ABI crosses into the library.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "objdigest.h"

namespace objdigest {

// Status: the outcome of a call, as the program's exit status.
enum class Status : int {
  kWritten = OBJDIGEST_WRITTEN,  // the lines were computed
  kQuiet = OBJDIGEST_QUIET,      // the program would return quietly
  kFailed = OBJDIGEST_FAILED,    // the program would fail; message says why
};

// Digests: the two lines of a descriptor's result, or why there are none.
struct Digests {
  Status status = Status::kFailed;
  std::string dataDigest;  // line 1, 28 characters, without its line end
  std::string checksum;    // line 2, likewise
  std::string message;     // on kFailed: the report, in UTF-8
  // On kFailed: the kind of failure (an OBJDIGEST_REASON_* value) and the system's own
  // error number (errno's, on Windows GetLastError()'s), 0 where the system reported
  // none; OBJDIGEST_REASON_NONE and 0 on kWritten and kQuiet.
  int reason = OBJDIGEST_REASON_NONE;
  long systemError = 0;

  // True when the lines were computed.
  explicit operator bool() const { return status == Status::kWritten; }
  // ResultText: the 60 bytes of the program's result file, CR LF after each line.
  std::string ResultText() const { return dataDigest + "\r\n" + checksum + "\r\n"; }
};

namespace detail {

// ReportRoom: a message buffer that every report of the library fits: a path's
// character takes at most six units in its escaped form, and the rest of a report
// less than 256.
inline std::size_t ReportRoom(std::size_t pathUnits) { return 6 * pathUnits + 256; }

// Utf8Of: UTF-16 text as UTF-8, a lone surrogate in its three-byte form.
inline std::string Utf8Of(const wchar_t* text, std::size_t length) {
  std::string utf8;
  for (std::size_t i = 0; i < length; ++i) {
    unsigned long c = static_cast<unsigned long>(text[i]) & 0xFFFFu;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
      const unsigned long low = static_cast<unsigned long>(text[i + 1]) & 0xFFFFu;
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// MessageText: the report in a message buffer, in UTF-8.
inline std::string MessageText(const std::vector<char>& message, std::size_t length) {
  return std::string(message.data(), length < message.size() ? length : message.size() - 1);
}

inline std::string MessageText(const std::vector<wchar_t>& message, std::size_t length) {
  return Utf8Of(message.data(), length < message.size() ? length : message.size() - 1);
}

// NewOutcome: an outcome for an _ex call, its size set.
inline objdigest_outcome NewOutcome() {
  objdigest_outcome outcome{};
  outcome.size = sizeof outcome;
  return outcome;
}

// DigestsOf: the outcome of one C call: its status, its result, its message and what
// it told in outcome.
template <typename Unit>
Digests DigestsOf(int status, const char (&result)[OBJDIGEST_RESULT_SIZE],
                  const std::vector<Unit>& message, std::size_t messageLength,
                  const objdigest_outcome& outcome) {
  constexpr std::size_t kLineChars = OBJDIGEST_LINE_SIZE - 1;
  Digests digests;
  digests.status = static_cast<Status>(status);
  digests.reason = outcome.reason;
  digests.systemError = outcome.system_error;
  if (digests.status == Status::kWritten) {
    digests.dataDigest.assign(result, kLineChars);
    digests.checksum.assign(result + kLineChars + 2, kLineChars);
  } else {
    digests.message = MessageText(message, messageLength);
  }
  return digests;
}

}  // namespace detail

// DigestFile: the two lines for the field text and the data file at dataPath, with
// the program's checks (objdigest_digest_file_ex; on Windows the wide path, through
// objdigest_digest_file_w_ex), with the reason and the system error of a failure. A path that holds a NUL names no file, where the C call
// would see only the path before it: status kFailed with the C call's report of an
// invalid argument. Throws only std::bad_alloc, for its own strings. On Windows
// dataPath holds UTF-16 already: a path made from narrow or UTF-8 text was converted
// by the standard library, whose rules, not objdigest.h's, decided what became of its
// bytes (mingw-w64's libstdc++ reads narrow text one byte a character; in UTF-8 text a
// stray byte throws, while a surrogate pair written as two three-byte forms is
// joined). Pass UTF-8 bytes to objdigest_digest_file to have them refused when they
// are not UTF-8.
inline Digests DigestFile(std::string_view fields, const std::filesystem::path& dataPath) {
  char result[OBJDIGEST_RESULT_SIZE];
  std::size_t length = 0;
  // Without a result buffer the C call refuses its arguments in its own words.
  using Native = std::filesystem::path::string_type;
  const bool named = dataPath.native().find(Native::value_type()) == Native::npos;
  char* const given = named ? result : nullptr;
  objdigest_outcome outcome = detail::NewOutcome();
#ifdef _WIN32
  std::vector<wchar_t> message(detail::ReportRoom(dataPath.native().size()));
  const int status =
      objdigest_digest_file_w_ex(fields.data(), fields.size(), dataPath.c_str(), given,
                                 message.data(), message.size(), &length, &outcome);
#else
  std::vector<char> message(detail::ReportRoom(dataPath.native().size()));
  const int status =
      objdigest_digest_file_ex(fields.data(), fields.size(), dataPath.c_str(), given,
                               message.data(), message.size(), &length, &outcome);
#endif
  return detail::DigestsOf(status, result, message, length, outcome);
}

// DigestBytes: the two lines for the field text and data in memory
// (objdigest_digest_bytes_ex).
inline Digests DigestBytes(std::string_view fields, std::string_view data) {
  char result[OBJDIGEST_RESULT_SIZE];
  std::size_t length = 0;
  std::vector<char> message(detail::ReportRoom(0));
  objdigest_outcome outcome = detail::NewOutcome();
  const int status = objdigest_digest_bytes_ex(fields.data(), fields.size(), data.data(),
                                               data.size(), result, message.data(),
                                               message.size(), &length, &outcome);
  return detail::DigestsOf(status, result, message, length, outcome);
}

// ChecksumLine: the checksum line for the field text and a 28-character data digest
// line (objdigest_checksum_line) in checksum, and the status: kWritten; kQuiet when
// the field text is not usable; kFailed when dataDigest is not 28 characters long or
// memory ran out. checksum holds an empty text unless the status is kWritten.
inline Status ChecksumLine(std::string_view fields, std::string_view dataDigest,
                           std::string& checksum) {
  char line[OBJDIGEST_LINE_SIZE];
  checksum.clear();
  if (dataDigest.size() != OBJDIGEST_LINE_SIZE - 1) return Status::kFailed;
  const auto status = static_cast<Status>(
      objdigest_checksum_line(fields.data(), fields.size(), dataDigest.data(), line));
  if (status == Status::kWritten) checksum.assign(line, OBJDIGEST_LINE_SIZE - 1);
  return status;
}

// ChecksumLine: the checksum line alone, as the overload above gives it; an empty text
// for any status but kWritten, which that overload tells apart.
inline std::string ChecksumLine(std::string_view fields, std::string_view dataDigest) {
  std::string checksum;
  ChecksumLine(fields, dataDigest, checksum);
  return checksum;
}

// Hasher: the data digest of data that arrives in pieces (objdigest_hasher): Update
// adds bytes, in any number of calls of any sizes; Finish gives the two lines for a
// field text and the bytes added so far, as DigestBytes gives them for their
// concatenation, and leaves the hasher as it was, so that it may be finished again
// with another field text or given more bytes. A copy goes on from the same point on
// its own; copies and moves allocate nothing.
class Hasher {
 public:
  Hasher() { objdigest_hasher_init(&state_); }

  // Update: adds size bytes at data (NULL data with a size above 0 leaves the hasher
  // failing every Finish, "invalid argument").
  Hasher& Update(const void* data, std::size_t size) {
    objdigest_hasher_update(&state_, data, size);
    return *this;
  }
  Hasher& Update(std::string_view data) { return Update(data.data(), data.size()); }

  // Finish: the two lines for the field text and the bytes added so far
  // (objdigest_hasher_finish_ex, its reason and system error too). Throws only std::bad_alloc, for its own strings.
  Digests Finish(std::string_view fields) const {
    char result[OBJDIGEST_RESULT_SIZE];
    std::size_t length = 0;
    std::vector<char> message(detail::ReportRoom(0));
    objdigest_outcome outcome = detail::NewOutcome();
    const int status =
        objdigest_hasher_finish_ex(&state_, fields.data(), fields.size(), result,
                                   message.data(), message.size(), &length, &outcome);
    return detail::DigestsOf(status, result, message, length, outcome);
  }

 private:
  objdigest_hasher state_;
};

// VersionText: the library's version, for example "1.2.0" (a build between releases
// adds "+gitN.gHASH").
inline std::string_view VersionText() { return objdigest_version_text(); }

// VersionNumber: the library's version as OBJDIGEST_VERSION_NUMBER counts it.
inline unsigned long VersionNumber() { return objdigest_version_number(); }

}  // namespace objdigest

#endif  // OBJDIGEST_HPP_
