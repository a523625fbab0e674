// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_PLATFORM_H_
#define OBJDIGEST_PLATFORM_H_

// The few operating-system services the tool needs, with one implementation per
// system: PlatformPosix.cpp and PlatformWindows.cpp.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include "Failure.h"
#endif

namespace objdigest {

// PrepareProcess: process-wide settings made before anything else runs. On POSIX
// systems SIGPIPE and SIGXFSZ are ignored, so that a reader of standard error that has
// gone, or a result file past the file-size limit, is an ordinary failed write; on
// Windows the system's error dialogs, which would stop an unattended caller, are
// turned off.
void PrepareProcess();

// WithoutErrorDialogs: runs work with the calling thread's system error dialogs off,
// as PrepareProcess turns them off for the whole program, and gives the thread its
// own mode back afterwards, however work ends; the library's calls, which leave the
// process's settings alone, go through it. On POSIX systems it only runs work.
void WithoutErrorDialogs(const std::function<void()>& work);

// CommandLineArguments: the process's arguments after the program's own name. On
// POSIX systems, which pass arguments as a vector, they are that vector exactly. On
// Windows argc and argv are ignored: the raw command line is cut after the program's
// name and split by SplitArgumentText.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// FindOrdinaryFile: the directory search behind FileExists. True when `path` names an
// ordinary file; '*' and '?' in its last component are wildcards, and the answer is
// then true when some matching entry is an ordinary file. Directories, devices and
// the like never count. May throw on a failed lookup; FileExists answers false then,
// except for ResourcesExhausted (Failure.h), which a lookup throws when the process's
// own memory or file descriptors ran out, and for std::bad_alloc.
bool FindOrdinaryFile(const std::string& path);

// The data file is read in chunks of this many bytes, a whole number of SHA-1
// blocks, so that memory stays the same for a file of any size.
inline constexpr std::size_t kReadChunkBytes = std::size_t{1} << 16;

// FileChunkSink: takes each chunk of a file as it is read, in order.
using FileChunkSink = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

// ReadOrdinaryFile: every byte of the file at path, read in binary from its start to
// its end and handed to take in chunks of at most kReadChunkBytes. The open never
// blocks (a FIFO or a device in the file's place is no reason to wait), and an open
// file that is not an ordinary file is a failure. The file's size, modification time
// and change time are taken before the first read and after the last; if any of them
// differs, the file changed while it was read, a failure. A file that reports a size
// and gives fewer bytes is a failure ("the file became shorter"), except where the
// file system reports sizes that its files do not hold (procfs and sysfs on Linux)
// and for a reported size of 0: there the bytes read to the end stand. Every failure
// names the path, one to allocate the chunk included; the file is closed on return.
void ReadOrdinaryFile(const std::string& path, const FileChunkSink& take);

// WriteNewFile: creates or truncates the file at path and writes bytes to it with the
// system's own calls; a failure of the open, of any write or of the close is thrown.
void WriteNewFile(const std::string& path, std::string_view bytes);

// WriteStandardError: writes text to standard error as it is (on Windows each line
// end becomes CR LF), without allocating; a failure to write is ignored.
void WriteStandardError(std::string_view text) noexcept;

#if defined(_WIN32)
// ThrowWindowsFileFailure: an operation on the file at path that Windows refused with
// the system error code `code` (GetLastError's, read right after the call): a
// FileFailure with the errno value that names the code, or, for a code that none
// names, with the system's own text and the code, for example "cannot create 'x':
// All pipe instances are busy (Windows error 231)". Either tells the code itself as
// its system error.
[[noreturn]] void ThrowWindowsFileFailure(FailureReason reason, unsigned long code,
                                          std::string_view action, std::string_view path);
#endif

}  // namespace objdigest

#endif  // OBJDIGEST_PLATFORM_H_
