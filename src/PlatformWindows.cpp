// The platform services on Windows.

#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <system_error>

#include "CommandLine.h"
#include "Platform.h"

namespace {

// Entries that a search for ordinary files skips; 0x08 marks a volume label.
constexpr DWORD kVolumeLabel = 0x08;
constexpr DWORD kNotOrdinary =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | kVolumeLabel;

}  // namespace

void PrepareProcess() {
  // No dialog may wait for a person: not for a drive that is not ready while the
  // data file is searched for, nor for a crash.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

std::string ArgumentText(int /*argc*/, char** /*argv*/) {
  // The runtime's argv has already dropped the quotation marks that the split needs.
  return TextAfterProgramName(::GetCommandLineA());
}

bool FindOrdinaryFile(const std::string& path) {
  WIN32_FIND_DATAA entry;
  const HANDLE search = ::FindFirstFileA(path.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    found = (entry.dwFileAttributes & kNotOrdinary) == 0 && entry.cFileName[0] != '\0';
  } while (!found && ::FindNextFileA(search, &entry));
  ::FindClose(search);
  return found;
}

std::uint64_t OpenFileLength(std::FILE* file) {
  const __int64 length = ::_filelengthi64(::_fileno(file));
  if (length < 0) {
    throw std::system_error(errno, std::generic_category(), "cannot query file length");
  }
  return static_cast<std::uint64_t>(length);
}
