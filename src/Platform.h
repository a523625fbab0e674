#ifndef OBJDIGEST_PLATFORM_H_
#define OBJDIGEST_PLATFORM_H_

// The few operating-system services the tool needs, with one implementation per
// system: PlatformPosix.cpp and PlatformWindows.cpp.

#include <cstdint>
#include <cstdio>
#include <string>

// PrepareProcess: process-wide settings made before anything else runs. On Windows it
// turns off the system's error dialogs, which would stop an unattended caller.
void PrepareProcess();

// ArgumentText: the process command line after the program's own name, as one text.
// On POSIX systems, which pass arguments as a vector, each argument is wrapped in
// quotation marks and the results are joined by single blanks; no arguments give the
// empty text. On Windows argc and argv are ignored and the raw command line is used.
std::string ArgumentText(int argc, char** argv);

// FindOrdinaryFile: the directory search behind FileExists. True when `path` names an
// ordinary file; '*' and '?' in its last component are wildcards, and the answer is
// then true when some matching entry is an ordinary file. Directories, devices and
// the like never count. May throw on a failed lookup; FileExists answers false then.
bool FindOrdinaryFile(const std::string& path);

// OpenFileLength: the length in bytes of an open file.
std::uint64_t OpenFileLength(std::FILE* file);

#endif  // OBJDIGEST_PLATFORM_H_
