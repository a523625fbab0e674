// SPDX-License-Identifier: MIT
// The platform services on Windows. The wide (UTF-16) command line is cut and split;
// paths are UTF-8 inside the tool and go to the system's wide calls, so that every
// name a Windows file system holds can be read and written, and the field text is
// hashed in the ANSI code page, as the system converts it.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "CommandLine.h"
#include "Failure.h"
#include "HexDigits.h"
#include "Platform.h"
#include "Text.h"
#include "WriteWhole.h"

namespace objdigest {

namespace {

// Entries that a search for ordinary files skips; 0x08 marks a volume label.
constexpr DWORD kVolumeLabel = 0x08;
constexpr DWORD kNotOrdinary =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | kVolumeLabel;
// No single write asks for more than this (a DWORD counts the bytes of one).
constexpr std::size_t kTransferChunk = std::size_t{1} << 30;

// ErrnoOf: the errno value that names a system error code in a failure report, so
// that reports read alike on every system; 0 for a code that none names.
int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_UNIT:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_READY:
      return EAGAIN;
    default:
      return 0;
  }
}

// SystemText: the system's own text for the error code, on one line and without its
// final period, as UTF-8; empty when the system has none.
std::string SystemText(DWORD code) {
  std::array<wchar_t, 512> text{};
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
      nullptr, code, 0, text.data(), static_cast<DWORD>(text.size()), nullptr);
  while (length > 0 && (text[length - 1] <= L' ' || text[length - 1] == L'.')) --length;
  std::u16string units(text.begin(), text.begin() + length);
  std::replace_if(
      units.begin(), units.end(), [](char16_t unit) { return unit < u' '; }, u' ');
  return Utf16ToUtf8(units);
}

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// WidePath: a UTF-8 path as the wide calls take it: its full path decides, by its
// length, whether it goes in the long form (\\?\...), which lifts the MAX_PATH limit.
std::wstring WidePath(const std::string& path) {
  const std::u16string given = Utf8ToUtf16(path);
  const auto units = reinterpret_cast<const wchar_t*>(given.c_str());
  const DWORD needed = ::GetFullPathNameW(units, 0, nullptr, nullptr);
  if (needed == 0) return Wide(given);
  std::u16string full(needed, u'\0');
  const DWORD length =
      ::GetFullPathNameW(units, needed, reinterpret_cast<wchar_t*>(full.data()), nullptr);
  if (length == 0 || length >= needed) return Wide(given);
  full.resize(length);
  return Wide(WindowsPathToOpen(given, full));
}

// AnsiOf: UTF-16 text in the ANSI code page, as the system's own conversion gives it
// (and as it gives the ANSI command line): best-fit characters where the code page
// has no exact one, and '?' for each unit it cannot map.
std::string AnsiOf(std::u16string_view text) {
  if (text.empty()) return {};
  const auto units = reinterpret_cast<const wchar_t*>(text.data());
  const int size = static_cast<int>(text.size());
  const int bytes = ::WideCharToMultiByte(CP_ACP, 0, units, size, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes <= 0 || ::WideCharToMultiByte(CP_ACP, 0, units, size, ansi.data(), bytes, nullptr,
                                          nullptr) != bytes) {
    throw std::runtime_error("cannot convert the fields to the ANSI code page");
  }
  return ansi;
}

// SizeAndTimes: an open file's size, last-write time and change time, in the
// system's own units (bytes; 100-nanosecond intervals).
struct SizeAndTimes {
  std::uint64_t size;
  std::int64_t lastWrite, change;
};

// SizeAndTimesOf: the size, last-write time and change time of an open file; a
// failure names the path.
SizeAndTimes SizeAndTimesOf(HANDLE file, const std::string& path) {
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
      !::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) {
    ThrowWindowsFileFailure(FailureReason::kCannotRead, ::GetLastError(), "cannot query the length of",
                            path);
  }
  return {static_cast<std::uint64_t>(standard.EndOfFile.QuadPart), basic.LastWriteTime.QuadPart,
          basic.ChangeTime.QuadPart};
}

// SameSizeAndTimes: whether two looks at one open file agree on its size and on its
// last-write and change times.
bool SameSizeAndTimes(const SizeAndTimes& x, const SizeAndTimes& y) {
  return x.size == y.size && x.lastWrite == y.lastWrite && x.change == y.change;
}

// Handle: an open file handle, closed when it goes out of scope (where a close
// failure no longer matters).
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }
  // release: the handle, no longer closed here.
  HANDLE release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

// Utf16UnitsOf: the UTF-16 units of one well-formed UTF-8 sequence of two to four
// bytes, in units; their count.
int Utf16UnitsOf(std::string_view sequence, std::array<wchar_t, 2>& units) {
  const auto byte = [&](std::size_t i) {
    return char32_t{static_cast<unsigned char>(sequence[i])};
  };
  char32_t code = 0;
  if (sequence.size() == 2) {
    code = (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
  } else if (sequence.size() == 3) {
    code = (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
  } else {
    code =
        (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
  }
  if (code < 0x10000) {
    units[0] = static_cast<wchar_t>(code);
    return 1;
  }
  code -= 0x10000;
  units[0] = static_cast<wchar_t>(0xD800 + (code >> 10));
  units[1] = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
  return 2;
}

// ReportOut: bytes for standard error, gathered in a fixed buffer and written when
// it fills; after a failed write nothing more is written.
class ReportOut {
 public:
  explicit ReportOut(HANDLE handle) : handle_(handle) {}
  void Put(std::string_view bytes) {
    if (used_ + bytes.size() > buffer_.size()) Flush();
    if (bytes.size() > buffer_.size()) return;  // never: the pieces are a few bytes
    std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += bytes.size();
  }
  // PutEscape: \ and kind, then value in `digits` hexadecimal digits.
  void PutEscape(char kind, unsigned value, int digits) {
    std::array<char, 6> escape{'\\', kind};
    for (int i = 0; i < digits; ++i) {
      escape[static_cast<std::size_t>(2 + i)] =
          kHexDigits[(value >> (4 * (digits - 1 - i))) & 0x0F];
    }
    Put(std::string_view(escape.data(), static_cast<std::size_t>(2 + digits)));
  }
  void Flush() {
    DWORD put = 0;
    if (used_ > 0 && !failed_ &&
        (!::WriteFile(handle_, buffer_.data(), static_cast<DWORD>(used_), &put, nullptr) ||
         put != used_)) {
      failed_ = true;
    }
    used_ = 0;
  }

 private:
  HANDLE handle_;
  std::array<char, 4096> buffer_{};
  std::size_t used_ = 0;
  bool failed_ = false;
};

// ThrowIfExhausted: the search for path stopped with the system error code `code`;
// where the process's own memory, handles or system resources ran out, a failure
// naming the path is thrown (ResourcesExhausted), for the search has not learnt whether
// the file exists.
void ThrowIfExhausted(DWORD code, const std::string& path) {
  if (code != ERROR_NOT_ENOUGH_MEMORY && code != ERROR_OUTOFMEMORY &&
      code != ERROR_TOO_MANY_OPEN_FILES && code != ERROR_NO_SYSTEM_RESOURCES) {
    return;
  }
  try {
    ThrowWindowsFileFailure(FailureReason::kCannotSearch, code, "cannot search for", path);
  } catch (const std::runtime_error& failure) {
    throw ResourcesExhausted(failure.what(), static_cast<long>(code));
  }
}

}  // namespace

[[noreturn]] void ThrowWindowsFileFailure(FailureReason reason, unsigned long code,
                                          std::string_view action, std::string_view path) {
  const int error = ErrnoOf(code);
  const auto systemError = static_cast<long>(code);
  if (error != 0) throw FileFailure(reason, error, action, path, systemError);
  const std::string number = "Windows error " + std::to_string(code);
  const std::string text = SystemText(code);
  throw FileFailure(reason, action, path, text.empty() ? number : text + " (" + number + ")",
                    systemError);
}

void PrepareProcess() {
  // No dialog may wait for a person: not for a drive that is not ready while the
  // data file is searched for, nor for a crash.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

void WithoutErrorDialogs(const std::function<void()>& work) {
  // The thread's own mode, which SetErrorMode would change for every thread.
  DWORD previous = 0;
  const bool set = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
  try {
    work();
  } catch (...) {
    if (set) ::SetThreadErrorMode(previous, nullptr);
    throw;
  }
  if (set) ::SetThreadErrorMode(previous, nullptr);
}

std::vector<std::string> CommandLineArguments(int /*argc*/, char** /*argv*/) {
  // The runtime's argv has already dropped the quotation marks that the split needs.
  // The wide command line is the one text that is cut and split: the ANSI one may
  // hold blanks and quotation marks that are none in the wide one (U+3000, U+FF02
  // and U+02BA map to them), and cuts a last character of two units by half. The
  // paths are the wide pieces, to go back to the wide calls; the field is hashed as
  // the ANSI code page gives it.
  const std::u16string text = TextAfterProgramName(
      std::u16string_view(reinterpret_cast<const char16_t*>(::GetCommandLineW())));
  const std::vector<std::u16string> widePieces = SplitArgumentText(text);
  std::vector<std::string> pieces;
  pieces.reserve(widePieces.size());
  for (std::size_t i = 0; i < widePieces.size(); ++i) {
    pieces.push_back(i == 0 ? AnsiOf(widePieces[i]) : Utf16ToUtf8(widePieces[i]));
  }
  return pieces;
}

bool FindOrdinaryFile(const std::string& path) {
  // '<', '>' and '"' would be wildcards to the search; no name holds one.
  if (HoldsWindowsSearchMarks(path)) return false;
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW(WidePath(path).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    ThrowIfExhausted(::GetLastError(), path);
    return false;
  }
  bool found = false;
  do {
    found = (entry.dwFileAttributes & kNotOrdinary) == 0 && entry.cFileName[0] != L'\0';
  } while (!found && ::FindNextFileW(search, &entry));
  const DWORD code = found ? ERROR_SUCCESS : ::GetLastError();
  ::FindClose(search);
  ThrowIfExhausted(code, path);
  return found;
}

void ReadOrdinaryFile(const std::string& path, const FileChunkSink& take) {
  // Shared for reading and writing, as the C runtime opens files; a device or a pipe
  // in the path's place opens without waiting and is refused below.
  const Handle file(::CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    ThrowWindowsFileFailure(FailureReason::kCannotOpen, ::GetLastError(), "cannot open", path);
  }
  // Checked on what was opened, not on what the search found, which may since have
  // been replaced.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    throw FileFailure(FailureReason::kNotOrdinaryFile, "cannot read", path, "not an ordinary file");
  }
  const SizeAndTimes before = SizeAndTimesOf(file.get(), path);

  const std::unique_ptr<std::uint8_t[]> chunk = NewFileBuffer(kReadChunkBytes, path);
  // Read to the end, which a synchronous read shows by giving no bytes: the content
  // is what the file gives, not the size it reported.
  std::uint64_t total = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), chunk.get(), static_cast<DWORD>(kReadChunkBytes), &got, nullptr)) {
      ThrowWindowsFileFailure(FailureReason::kCannotRead, ::GetLastError(), "cannot read", path);
    }
    if (got == 0) break;
    total += got;
    take(chunk.get(), got);
  }

  if (!SameSizeAndTimes(before, SizeAndTimesOf(file.get(), path))) {
    throw FileFailure(FailureReason::kChangedWhileRead, "cannot read", path,
                      "the file changed while it was read");
  }
  // A file that reported a size and gave fewer bytes; a reported size of 0 promises
  // nothing, and every byte read stands.
  if (total < before.size) {
    throw FileFailure(FailureReason::kBecameShorter, "cannot read", path, "the file became shorter");
  }
}

void WriteNewFile(const std::string& path, std::string_view bytes) {
  Handle file(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    ThrowWindowsFileFailure(FailureReason::kOther, ::GetLastError(), "cannot create", path);
  }
  WriteWhole(bytes, kTransferChunk, path, [&](const char* data, std::size_t count) {
    DWORD put = 0;
    if (!::WriteFile(file.get(), data, static_cast<DWORD>(count), &put, nullptr)) {
      ThrowWindowsFileFailure(FailureReason::kOther, ::GetLastError(), "cannot write", path);
    }
    return std::size_t{put};
  });
  if (!::CloseHandle(file.release())) {
    ThrowWindowsFileFailure(FailureReason::kOther, ::GetLastError(), "cannot write", path);
  }
}

void WriteStandardError(std::string_view text) noexcept {
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  // The report is UTF-8 inside the tool and goes out in the ANSI code page, as the
  // callers read it, character by character into a fixed buffer, so that nothing is
  // allocated and no length is too long. A character that the code page does not hold
  // exactly is written as the \uHHHH of each of its UTF-16 units: best-fit would turn
  // U+FF07 into ' and U+FF3C into \, forging what the path's escaping removed.
  ReportOut out(error);
  const bool utf8 = ::GetACP() == CP_UTF8;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const auto lead = static_cast<unsigned char>(c);
    const std::size_t length = Utf8CharLength(text, at);
    if (c == '\n') {
      // Each line end as CR LF, as a text stream would write it.
      out.Put("\r\n");
    } else if (lead < 0x80 || (utf8 && length > 1)) {
      out.Put(text.substr(at, length));
    } else if (length == 1) {
      // A byte outside any sequence, which no report of the tool's holds.
      out.PutEscape('x', lead, 2);
    } else {
      std::array<wchar_t, 2> units{};
      const int count = Utf16UnitsOf(text.substr(at, length), units);
      std::array<char, 8> ansi{};
      BOOL inexact = FALSE;
      const int bytes =
          ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units.data(), count, ansi.data(),
                                static_cast<int>(ansi.size()), nullptr, &inexact);
      if (bytes > 0 && !inexact) {
        out.Put(std::string_view(ansi.data(), static_cast<std::size_t>(bytes)));
      } else {
        for (int i = 0; i < count; ++i) out.PutEscape('u', units[static_cast<std::size_t>(i)], 4);
      }
    }
    at += length;
  }
  out.Flush();
}

}  // namespace objdigest
