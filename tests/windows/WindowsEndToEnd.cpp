// SPDX-License-Identifier: MIT
// End-to-end tests of objdigest.exe on Windows (run under wine on Linux). Each run
// goes through CreateProcessA (or CreateProcessW) with an exact command line, because a launcher
// such as wine's own re-quotes its arguments and cannot produce the command lines that matter here;
// standard output and standard error are inherited file handles.
//
// usage: objdigest_windows_tests PATH-OF-objdigest.exe GROUP
//
// The expected lines were made on Linux with
//   d=$(openssl dgst -sha1 -binary DATA | base64)
//   printf '%sSHA1D%s' FIELDS "$d" | openssl dgst -sha1 -binary | base64

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AnsiCommandLine.h"
#include "ByteString.h"
#include "CommandLine.h"
#include "Platform.h"
#include "TestSupport.h"
#include "Text.h"

using namespace objdigest;

namespace {

constexpr DWORD kWritten = 0, kQuiet = 1, kFailure = 2;
// How long a run may take before it counts as hung; a run over gigabytes gets longer.
constexpr DWORD kRunMilliseconds = 60000, kLongRunMilliseconds = 3000000;

const std::string kHelloData = "hello world\n";
const std::string kHelloResult =
    "IlljY7PeQLBvmB+4XYIxLowO1RE=\r\nqZmTW92KRpVMRldeEnGqg+JpwlM=\r\n";  // Creator=... Size="12"
const std::string kHelloFields = "Creator=\"someone@example.com\" Size=\"12\"";
const std::string kHelloF =
    "IlljY7PeQLBvmB+4XYIxLowO1RE=\r\n8u8KpymgAvAQ2dVlIch5DID46rs=\r\n";  // fields "f"
const std::string kBinaryData = std::string("MZ\x1A\r\n\0\0\0\xFF tail", 14);
const std::string kBinaryFields = "caf\xE9 \"fields\" with blanks";
const std::string kBinaryResult =
    "RX3OnWiriHNjs8u27jX3prbJ6iI=\r\nkvB7S6dkKTsxLnf9ADw7jvO7Nms=\r\n";
const std::string kBothData = "the data itself";
const std::string kBothResult = "SKMWihaEMwfXCiCs3A2c9fXZTMw=\r\nId0WwgoOJFW7p3dhXMcHKWstD9w=\r\n";

struct Outcome {
  DWORD status;
  std::string out, err;
};

int passed = 0, failed = 0;

void Expect(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

template <typename T>
void ExpectEqual(const T& actual, const T& expected, const std::string& what) {
  Expect(actual == expected, what);
}
void ExpectEqual(DWORD actual, DWORD expected, const std::string& what) {
  Expect(actual == expected,
         what + " (" + std::to_string(actual) + ", expected " + std::to_string(expected) + ")");
}
void ExpectEqual(const std::string& actual, const std::string& expected, const std::string& what) {
  Expect(actual == expected,
         what + "\n  actual:   [" + actual + "]\n  expected: [" + expected + "]");
}

std::string ReadFileBytes(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "<missing>";
  std::string bytes;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    Expect(false, "cannot write fixture " + path);
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// WindowsPath: a Unix path as wine sees it, through drive Z:.
std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

HANDLE InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// LaunchWith: starts a process through create (CreateProcessA or CreateProcessW, with
// the startup information of the matching width) with standard input from NUL and
// standard output and standard error in files, and waits for it.
template <typename StartupInfo, typename Create>
Outcome LaunchWith(Create create, DWORD waitMilliseconds = kRunMilliseconds) {
  const HANDLE in = InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = InheritableFile("stdout.log", GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = InheritableFile("stderr.log", GENERIC_WRITE, CREATE_ALWAYS);
  StartupInfo startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  DWORD status = 0xFFFFFFFF;
  // A start that the system refuses is no outcome of the tool's: it is tried once
  // more, and if it fails again the outcome says why.
  bool started = create(startup, process);
  DWORD startError = started ? 0 : ::GetLastError();
  if (!started) {
    started = create(startup, process);
    if (!started) startError = ::GetLastError();
  }
  if (started) {
    if (::WaitForSingleObject(process.hProcess, waitMilliseconds) == WAIT_OBJECT_0) {
      ::GetExitCodeProcess(process.hProcess, &status);
    } else {
      ::TerminateProcess(process.hProcess, 0xFFFFFFFF);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  if (!started) {
    return {status, "", "the process could not be started: error " + std::to_string(startError)};
  }
  return {status, ReadFileBytes("stdout.log"), ReadFileBytes("stderr.log")};
}

// Launch: runs exe with exactly commandLine in the working directory, and waits.
Outcome Launch(const std::string& exe, const std::string& commandLine,
               DWORD waitMilliseconds = kRunMilliseconds) {
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  return LaunchWith<STARTUPINFOA>(
      [&](STARTUPINFOA& startup, PROCESS_INFORMATION& process) {
        return ::CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &process);
      },
      waitMilliseconds);
}

std::wstring WideOf(const std::string& ansi) {
  std::wstring wide(ansi.size(), L'\0');
  const int units = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                          wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(units > 0 ? units : 0));
  return wide;
}

std::string AnsiOf(const std::wstring& wide) {
  std::string ansi(4 * wide.size(), '\0');
  const int bytes =
      ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(),
                            static_cast<int>(ansi.size()), nullptr, nullptr);
  ansi.resize(static_cast<std::size_t>(bytes > 0 ? bytes : 0));
  return ansi;
}

// LaunchWide: Launch with a UTF-16 command line, through CreateProcessW.
Outcome LaunchWide(const std::wstring& program, const std::wstring& commandLine) {
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  return LaunchWith<STARTUPINFOW>([&](STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    return ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                            nullptr, &startup, &process);
  });
}
Outcome LaunchWide(const std::string& exe, const std::wstring& commandLine) {
  return LaunchWide(WideOf(exe), commandLine);
}

std::string ReadFileBytesWide(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[4096];
  for (DWORD got; ::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0;)
    bytes.append(buffer, got);
  ::CloseHandle(file);
  return bytes;
}

void WriteFileBytesWide(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD put = 0;
  const bool written =
      file != INVALID_HANDLE_VALUE &&
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
      put == bytes.size();
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  Expect(written, "cannot write a fixture with a wide name");
}

// BackslashesDoubled: a path without controls or quotation marks as a report shows it.
std::string BackslashesDoubled(const std::string& path) {
  std::string reported;
  for (const char c : path) reported += c == '\\' ? "\\\\" : std::string(1, c);
  return reported;
}

// Quoted: the three arguments as the callers write them.
std::string Quoted(const std::string& fields, const std::string& data, const std::string& result) {
  return "\"" + fields + "\" \"" + data + "\" \"" + result + "\"";
}

void TestKnownAnswers(const std::string& exe) {
  struct Case {
    std::string fields, data, result;
  };
  const std::vector<Case> cases = {{kHelloFields, kHelloData, kHelloResult},
                                   {kBinaryFields, kBinaryData, kBinaryResult}};
  for (const Case& c : cases) {
    WriteFileBytes("data.bin", c.data);
    WriteFileBytes("result.txt", std::string(1000, '#'));  // longer, to show truncation
    const Outcome run = Launch(exe, "objdigest.exe " + Quoted(c.fields, "data.bin", "result.txt"));
    ExpectEqual(run.status, kWritten, "status for " + c.fields);
    ExpectEqual(run.out + run.err, std::string(), "silence for " + c.fields);
    ExpectEqual(ReadFileBytes("result.txt"), c.result, "result for " + c.fields);
  }
  WriteFileBytes("both.bin", kBothData);
  const Outcome run = Launch(exe, "objdigest.exe " + Quoted("f", "both.bin", "both.bin"));
  ExpectEqual(run.status, kWritten, "status with one file for data and result");
  ExpectEqual(ReadFileBytes("both.bin"), kBothResult, "result replaces the data file");
}

void TestCommandLines(const std::string& exe) {
  WriteFileBytes("data.bin", kHelloData);
  const std::string args = Quoted("f", "data.bin", "result.txt");
  struct Case {
    std::string why, line;
    DWORD status;
  };
  const std::vector<Case> cases = {
      {"quoted name", "\"" + exe + "\" " + args, kWritten},
      {"unquoted name", exe + " " + args, kWritten},
      {"text right after the quoted name", "\"" + exe + "\"" + args, kWritten},
      {"tabs after the name", "objdigest.exe\t \t" + args, kWritten},
      {"high first byte", "objdigest.exe \xE9" + args.substr(1), kWritten},
      {"name only", "objdigest.exe", kQuiet},
      {"two quotation marks", "objdigest.exe \"\"", kQuiet},
      {"one character", "objdigest.exe x", kFailure},
      {"blank after the last quotation mark", "objdigest.exe " + args + " ", kFailure},
  };
  for (const Case& c : cases) {
    ::DeleteFileA("result.txt");
    const Outcome run = Launch(exe, c.line);
    ExpectEqual(run.status, c.status, "status for " + c.why);
    ExpectEqual(run.out, std::string(), "nothing on standard output for " + c.why);
    ExpectEqual(Exists("result.txt"), c.status == kWritten, "result file for " + c.why);
    if (c.status == kWritten)
      ExpectEqual(ReadFileBytes("result.txt"), kHelloF, "result for " + c.why);
    if (c.status == kQuiet) ExpectEqual(run.err, std::string(), "silence for " + c.why);
    if (c.status == kFailure) {
      // Standard error is a text stream: the line ends in CR LF.
      Expect(run.err.rfind("objdigest: ", 0) == 0 && run.err.find('\n') == run.err.size() - 1,
             "one failure line for " + c.why + ": [" + run.err + "]");
    }
  }
  Expect(!Exists("result.txt\""), "no file named with a quotation mark");
}

void TestQuietReturns(const std::string& exe) {
  WriteFileBytes("data.bin", kHelloData);
  WriteFileBytes("hidden.bin", kHelloData);
  ::SetFileAttributesA("hidden.bin", FILE_ATTRIBUTE_HIDDEN);
  WriteFileBytes("system.bin", kHelloData);
  ::SetFileAttributesA("system.bin", FILE_ATTRIBUTE_SYSTEM);
  ::CreateDirectoryA("folder", nullptr);
  struct Case {
    std::string why, args;
  };
  const std::vector<Case> cases = {
      {"two arguments", "\"f\" \"data.bin\""},
      {"four arguments", Quoted("f", "data.bin", "result.txt") + " \"x\""},
      {"empty fields", Quoted("", "data.bin", "result.txt")},
      {"fields holding quote blank quote", Quoted("a\" \"b", "data.bin", "result.txt")},
      {"missing data file", Quoted("f", "missing.bin", "result.txt")},
      {"data path is a directory", Quoted("f", "folder", "result.txt")},
      {"hidden data file", Quoted("f", "hidden.bin", "result.txt")},
      {"system data file", Quoted("f", "system.bin", "result.txt")},
      {"wildcard matching only a hidden file", Quoted("f", "hid*", "result.txt")},
      {"missing drive", Quoted("f", "Q:\\nowhere\\data.bin", "result.txt")},
  };
  for (const Case& c : cases) {
    WriteFileBytes("result.txt", "old result");
    const Outcome run = Launch(exe, "objdigest.exe " + c.args);
    ExpectEqual(run.status, kQuiet, "status for " + c.why);
    ExpectEqual(run.out + run.err, std::string(), "silence for " + c.why);
    ExpectEqual(ReadFileBytes("result.txt"), std::string("old result"),
                "old result kept for " + c.why);
  }
}

void TestFailures(const std::string& exe) {
  WriteFileBytes("data.bin", kHelloData);
  ::CreateDirectoryA("folder", nullptr);
  struct Case {
    std::string why, args, report;
  };
  // A file that reports a size and gives fewer bytes: under wine, a Linux sysfs file,
  // which reports a page and holds a few bytes. (The POSIX program takes such a file's
  // bytes as its content; Windows has no such file system, and this program refuses
  // what it gives.)
  std::string shorter;
  for (const std::string candidate : {"Z:\\sys\\devices\\system\\cpu\\online",
                                      "Z:\\sys\\kernel\\mm\\transparent_hugepage\\enabled"}) {
    if (Exists(candidate)) {
      shorter = candidate;
      break;
    }
  }
  Expect(!shorter.empty(), "a file that reports more bytes than it gives");
  const std::vector<Case> cases = {
      {"a file that gives fewer bytes than its size", Quoted("f", shorter, "result.txt"),
       "objdigest: cannot read '" + BackslashesDoubled(shorter) + "': the file became shorter\r\n"},
      {"missing result directory", Quoted("f", "data.bin", "nodir\\result.txt"),
       "objdigest: cannot create 'nodir\\\\result.txt': No such file or directory\r\n"},
      {"result path is a directory", Quoted("f", "data.bin", "folder"),
       "objdigest: cannot create 'folder': Permission denied\r\n"},
      {"wildcard that finds a file it cannot open", Quoted("f", "dat*.bin", "result.txt"),
       "objdigest: cannot open 'dat*.bin': Invalid argument\r\n"},
  };
  for (const Case& c : cases) {
    ::DeleteFileA("result.txt");
    const Outcome run = Launch(exe, "objdigest.exe " + c.args);
    ExpectEqual(run.status, kFailure, "status for " + c.why);
    ExpectEqual(run.out, std::string(), "nothing on standard output for " + c.why);
    ExpectEqual(run.err, c.report, "report for " + c.why);
    Expect(!Exists("result.txt"), "no result file for " + c.why);
  }

  // An error that no errno value names keeps the system's text and its number: a
  // result path naming a pipe whose one instance is taken (ERROR_PIPE_BUSY).
  const std::string pipe =
      "\\\\.\\pipe\\objdigest-tests-busy-" + std::to_string(::GetCurrentProcessId());
  const HANDLE server = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1,
                                           4096, 4096, 0, nullptr);
  const HANDLE client = ::CreateFileA(pipe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  Expect(server != INVALID_HANDLE_VALUE && client != INVALID_HANDLE_VALUE,
         "cannot take the one instance of " + pipe);
  const Outcome busy = Launch(exe, "objdigest.exe " + Quoted("f", "data.bin", pipe));
  if (client != INVALID_HANDLE_VALUE) ::CloseHandle(client);
  if (server != INVALID_HANDLE_VALUE) ::CloseHandle(server);
  const std::string start = "objdigest: cannot create '\\\\\\\\.\\\\pipe\\\\objdigest-tests-busy-" +
                            std::to_string(::GetCurrentProcessId()) + "': ";
  const std::string end = " (Windows error 231)\r\n";
  ExpectEqual(busy.status, kFailure, "status for a busy pipe");
  Expect(busy.err.size() > start.size() + end.size() && busy.err.rfind(start, 0) == 0 &&
             busy.err.ends_with(end) && busy.err.find('\n') == busy.err.size() - 1,
         "the system's text and the number of ERROR_PIPE_BUSY: [" + busy.err + "]");
}

std::wstring QuotedWide(const std::wstring& fields, const std::wstring& data,
                        const std::wstring& result) {
  return L"\"" + fields + L"\" \"" + data + L"\" \"" + result + L"\"";
}

// A failure report in the ANSI code page, whatever its length: the path's backslashes,
// quotation marks and controls escaped (a C1 control as the \uHHHH of its unit), and
// each character that the code page lacks, or has only as a best fit, as \uHHHH.
void TestReports(const std::string& exe) {
  WriteFileBytes("data.bin", kHelloData);
  const std::string missing = ": No such file or directory\r\n";
  // Short and over 2048 bytes (in UTF-8, as the tool holds it), through the ANSI line.
  std::string longPath = "nodir", longReported = "nodir";
  for (int i = 0; i < 12; ++i) {
    longPath += "\\" + std::string(100, '\xE9');
    longReported += "\\\\" + std::string(100, '\xE9');
  }
  struct Case {
    std::string why, result, report;
  };
  const std::vector<Case> cases = {
      {"a short report with U+00E9", "nodir\xE9\\r.txt",
       "objdigest: cannot create 'nodir\xE9\\\\r.txt'" + missing},
      {"a report of 2400 bytes with U+00E9", longPath + "\\r.txt",
       "objdigest: cannot create '" + longReported + "\\\\r.txt'" + missing},
  };
  for (const Case& c : cases) {
    const Outcome run = Launch(exe, "objdigest.exe " + Quoted("f", "data.bin", c.result));
    ExpectEqual(run.status, kFailure, "status for " + c.why);
    ExpectEqual(run.err, c.report, "report for " + c.why);
  }

  // Through the wide line: characters outside the code page, best-fit ones among them.
  std::wstring longWide = L"nodir";
  std::string longWideReported = "nodir";
  for (int i = 0; i < 12; ++i) {
    longWide += L"\\" + std::wstring(100, L'\u0416');
    longWideReported += "\\\\";
    for (int j = 0; j < 100; ++j) longWideReported += "\\u0416";
  }
  struct WideCase {
    std::string why;
    std::wstring result;
    std::string report;
  };
  const std::vector<WideCase> wideCases = {
      {"U+FF07 and U+FF3C, which best-fit makes ' and \\", L"nodir\uFF07x\uFF3Cy\\r.txt",
       "objdigest: cannot create 'nodir\\uFF07x\\uFF3Cy\\\\r.txt'" + missing},
      {"C1 controls, Cyrillic, an emoji and a lone surrogate",
       L"nodir\u009B"
       L"2J\u0085\u0416\U0001F600\xD800\u00E9\\r.txt",
       "objdigest: cannot create 'nodir\\u009B2J\\u0085\\u0416\\uD83D\\uDE00\\uD800\xE9\\\\r.txt'" +
           missing},
      {"a report of 7200 bytes of escapes", longWide + L"\\r.txt",
       "objdigest: cannot create '" + longWideReported + "\\\\r.txt'" + missing},
  };
  for (const WideCase& c : wideCases) {
    const Outcome run =
        LaunchWide(exe, L"objdigest.exe " + QuotedWide(L"f", L"data.bin", c.result));
    ExpectEqual(run.status, kFailure, "status for " + c.why);
    ExpectEqual(run.err, c.report, "report for " + c.why);
  }
}

// A named pipe as the data path: the program never digests it, and the read refuses
// the handle that the open gives, which is no disk file. Wine's directory search lists
// no pipes, so that there the program returns quietly before it opens the path; the
// refusal itself is held by reading the pipe with the program's own ReadOrdinaryFile.
// The pipe's server connects, writes a few bytes and disconnects in a thread of its
// own, so that a read that took the pipe for a file would end, not wait for ever.
void TestNamedPipe(const std::string& exe) {
  const std::string name = "\\\\.\\pipe\\objdigest-test-" + std::to_string(::GetCurrentProcessId());
  const auto serve = [&] {
    const HANDLE server = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    Expect(server != INVALID_HANDLE_VALUE, "a named pipe " + name);
    return server;
  };
  const auto finish = [&](HANDLE server, std::thread& writer) {
    // A client of the test's own ends a wait for one that never came.
    const HANDLE client = ::CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    writer.join();
    if (client != INVALID_HANDLE_VALUE) ::CloseHandle(client);
    ::CloseHandle(server);
  };
  const auto connectAndWrite = [](HANDLE server) {
    if (server == INVALID_HANDLE_VALUE) return;
    if (::ConnectNamedPipe(server, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED) {
      DWORD put = 0;
      ::WriteFile(server, "pipe data", 9, &put, nullptr);
    }
    ::DisconnectNamedPipe(server);
  };

  HANDLE server = serve();
  std::thread writer(connectAndWrite, server);
  std::string taken;
  try {
    ReadOrdinaryFile(name, [&](const std::uint8_t* bytes, std::size_t count) {
      taken.append(reinterpret_cast<const char*>(bytes), count);
    });
    Expect(false, "a named pipe read as a file");
  } catch (const std::exception& failure) {
    ExpectEqual(std::string(failure.what()),
                "cannot read '" + BackslashesDoubled(name) + "': not an ordinary file",
                "the read's refusal of a named pipe");
  }
  ExpectEqual(taken, std::string(), "nothing taken from a named pipe");
  finish(server, writer);

  server = serve();
  writer = std::thread(connectAndWrite, server);
  ::DeleteFileA("result.txt");
  const Outcome run = Launch(exe, "objdigest.exe " + Quoted("f", name, "result.txt"));
  finish(server, writer);
  Expect(run.status == kQuiet || run.status == kFailure,
         "no digest of a named pipe (" + std::to_string(run.status) + ")");
  Expect(!Exists("result.txt"), "no result file from a named pipe");
  if (run.status == kFailure) {
    Expect(run.err.find("': not an ordinary file\r\n") != std::string::npos,
           "a named pipe refused once open: [" + run.err + "]");
  } else {
    ExpectEqual(run.err, std::string(), "silence for a named pipe");
  }
  std::printf("data path %s: status %lu\n", name.c_str(), run.status);
}

// Device names and the full device: never a result written from them, and a report
// that names the path.
void TestDevices(const std::string& exe) {
  WriteFileBytes("data.bin", kHelloData);
  for (const std::string device : {"NUL", "AUX", "CON", "COM1", "nul.txt"}) {
    ::DeleteFileA("result.txt");
    const Outcome run = Launch(exe, "objdigest.exe " + Quoted("f", device, "result.txt"));
    Expect(run.status == kQuiet || run.status == kFailure, "no digest of " + device);
    Expect(!Exists("result.txt"), "no result file from " + device);
    if (run.status == kFailure) {
      // Refused once open ("cannot read ...: not an ordinary file"), or already at the
      // open, as CON is without a console.
      Expect(run.err.rfind("objdigest: cannot ", 0) == 0 &&
                 run.err.find("'" + device + "': ") != std::string::npos &&
                 run.err.find('\n') == run.err.size() - 1,
             "one report naming " + device + ": [" + run.err + "]");
    } else {
      ExpectEqual(run.err, std::string(), "silence for " + device);
    }
    std::printf("data path %s: status %lu\n", device.c_str(), run.status);
  }
  TestNamedPipe(exe);
  // The runtime's buffered stream once lost this error at its final flush.
  const Outcome full = Launch(exe, "objdigest.exe " + Quoted("f", "data.bin", "Z:\\dev\\full"));
  ExpectEqual(full.status, kFailure, "status for a full device");
  ExpectEqual(
      full.err,
      std::string("objdigest: cannot write 'Z:\\\\dev\\\\full': No space left on device\r\n"),
      "report for a full device");
  // A path's control characters and backslashes are escaped, and the report stays one
  // line.
  const Outcome odd =
      Launch(exe, "objdigest.exe " + Quoted("f", "data.bin", "no\nsuch\x1b[2J\\result.txt"));
  ExpectEqual(odd.status, kFailure, "status for a result path with control characters");
  Expect(odd.err.rfind("objdigest: cannot create 'no\\nsuch\\x1B[2J\\\\result.txt': ", 0) == 0 &&
             odd.err.find('\n') == odd.err.size() - 1,
         "one escaped line for control characters: [" + odd.err + "]");
}

// EntriesMatching: the names that a directory search for pattern gives, in its order.
std::vector<std::string> EntriesMatching(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  const HANDLE search = ::FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(entry.cFileName);
  } while (::FindNextFileA(search, &entry));
  ::FindClose(search);
  return names;
}

// The directory search looks past matching entries that are not ordinary files:
// directories and a hidden file. Their names are chosen so that the search gives the
// ordinary file last (wine gives names in sorted order, as NTFS does), after every
// entry that the loop must pass; the test checks that order first.
void TestSearch(const std::string& exe) {
  ::CreateDirectoryA("many", nullptr);
  for (int i = 0; i < 60; ++i) ::CreateDirectoryA(("many\\m" + std::to_string(i)).c_str(), nullptr);
  WriteFileBytes("many\\mhh", kHelloData);
  ::SetFileAttributesA("many\\mhh", FILE_ATTRIBUTE_HIDDEN);
  ::DeleteFileA("result.txt");
  Outcome run = Launch(exe, "objdigest.exe " + Quoted("f", "many\\m*", "result.txt"));
  ExpectEqual(run.status, kQuiet,
              "status for a pattern matching only directories and a hidden file");
  WriteFileBytes("many\\mzz", kHelloData);
  for (const std::string pattern : {"many\\m*", "many\\m??"}) {
    const std::vector<std::string> names = EntriesMatching(pattern);
    Expect(names.size() > 2 && names.back() == "mzz" &&
               std::find(names.begin(), names.end(), "mhh") != names.end(),
           "the search for " + pattern + " gives the ordinary file last, after " +
               std::to_string(names.size() - 1) + " other entries");
    run = Launch(exe, "objdigest.exe " + Quoted("f", pattern, "result.txt"));
    // The pattern finds the file, and opening the pattern itself then fails.
    ExpectEqual(run.status, kFailure, "status for " + pattern + ", which matches a late file");
  }
}

// '<', '>' and '"' in the data path's last component, which the system's search would
// take as wildcards (DOS_STAR, DOS_QM, DOS_DOT): no name holds one, and the program
// returns quietly without a search. Beside W\data.bin the folder holds names that only
// Linux can give (the test's fixture makes them), dat<.bin and dat".bin, which wine's
// search, taking '<' and '"' as themselves, finds as Windows' finds data.bin: either
// way the search finds an entry, which the pattern then names no file to open. A '"'
// that no blank and '"' follow stays in its piece of the command line.
void TestSearchMarks(const std::string& exe) {
  const std::string folder = "..\\search-marks\\W\\";
  Outcome run = Launch(exe, "objdigest.exe " + Quoted("f", folder + "data.bin", "result.txt"));
  ExpectEqual(run.status, kWritten, "status for the folder's data.bin");
  ExpectEqual(ReadFileBytes("result.txt"), kHelloF, "result for the folder's data.bin");
  for (const std::string name : {"dat>.bin", "data.bi>", ">>>>.bin", "dat<.bin", "dat\".bin"}) {
    Expect(!EntriesMatching(folder + name).empty(), "the system's search finds an entry for " + name);
    ::DeleteFileA("result.txt");
    run = Launch(exe, "objdigest.exe " + Quoted("f", folder + name, "result.txt"));
    ExpectEqual(run.status, kQuiet, "status for " + name);
    ExpectEqual(run.out + run.err, std::string(), "silence for " + name);
    Expect(!Exists("result.txt"), "no result file for " + name);
  }
}

// Names outside the ANSI code page, read through the wide command line, and paths
// longer than MAX_PATH.
void TestUnicode(const std::string& exe) {
  const std::wstring data = L"\u0434\u0430\u043D\u043D\u044B\u0435.bin";  // Cyrillic
  const std::wstring result = L"\u7D50\u679C.txt";                        // CJK
  WriteFileBytesWide(data, kHelloData);
  Outcome run = LaunchWide(exe, L"objdigest.exe " + QuotedWide(L"f", data, result));
  ExpectEqual(run.status, kWritten, "status for wide names");
  ExpectEqual(run.out + run.err, std::string(), "silence for wide names");
  ExpectEqual(ReadFileBytesWide(result), kHelloF, "result under a wide name");

  // A field outside the code page is hashed as the ANSI command line's bytes.
  const std::wstring field = L"Creator=\"\u041F\u0440\u0438\u0432\u0435\u0442\"";
  run = LaunchWide(exe, L"objdigest.exe " + QuotedWide(field, data, result));
  ExpectEqual(run.status, kWritten, "status for a wide field");
  const std::string wideFieldResult = ReadFileBytesWide(result);
  WriteFileBytes("data.bin", kHelloData);
  run = Launch(exe, "objdigest.exe " + Quoted(AnsiOf(field), "data.bin", "ansi.txt"));
  ExpectEqual(run.status, kWritten, "status for the field's ANSI bytes");
  ExpectEqual(wideFieldResult, ReadFileBytes("ansi.txt"), "a wide field hashes as its ANSI bytes");

  // In the ANSI command line the missing name below reads as "??????.bin", a pattern
  // that finds abcdef.bin; through the wide one it is just missing.
  WriteFileBytes("abcdef.bin", kHelloData);
  const std::wstring missing = L"\u0436\u0436\u0436\u0436\u0436\u0436.bin";
  WriteFileBytesWide(result, "old result");
  run = LaunchWide(exe, L"objdigest.exe " + QuotedWide(L"f", missing, result));
  ExpectEqual(run.status, kQuiet, "status for a missing wide name");
  ExpectEqual(ReadFileBytesWide(result), std::string("old result"), "old result kept");

  // A command line all in the code page gives the same outcome either way.
  run =
      LaunchWide(exe, L"objdigest.exe " + QuotedWide(WideOf(kHelloFields), L"data.bin", L"w.txt"));
  ExpectEqual(run.status, kWritten, "status for an ANSI command line sent wide");
  ExpectEqual(ReadFileBytes("w.txt"), kHelloResult, "result for an ANSI command line sent wide");

  // Paths longer than MAX_PATH, relative to the working directory.
  wchar_t here[32768];
  const DWORD hereLength = ::GetCurrentDirectoryW(32768, here);
  std::wstring relative = L"long";
  std::wstring absolute = L"\\\\?\\" + std::wstring(here, hereLength) + L"\\long";
  ::CreateDirectoryW(absolute.c_str(), nullptr);
  for (int i = 0; i < 6; ++i) {
    const std::wstring part = L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + i));
    relative += part;
    absolute += part;
    Expect(::CreateDirectoryW(absolute.c_str(), nullptr) != 0, "cannot make a long directory");
  }
  WriteFileBytesWide(absolute + L"\\data.bin", kHelloData);
  Expect(relative.size() > MAX_PATH, "the long path is longer than MAX_PATH");
  run = LaunchWide(exe, L"objdigest.exe " +
                            QuotedWide(L"f", relative + L"\\data.bin", relative + L"\\result.txt"));
  ExpectEqual(run.status, kWritten, "status for paths longer than MAX_PATH");
  ExpectEqual(ReadFileBytesWide(absolute + L"\\result.txt"), kHelloF,
              "result under a path longer than MAX_PATH");
}

// Printable: text for a failure message, each unit outside printable ASCII as \uXXXX.
std::string Printable(const std::wstring& text) {
  std::string out;
  for (const wchar_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
      out += escape;
    }
  }
  return out;
}

// NamesHere: the entries of the working directory (but the runs' own logs), each
// with its size, so that a run that changed nothing can be told.
std::vector<std::wstring> NamesHere() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW(L"*", &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L".." || name == L"stdout.log" || name == L"stderr.log") continue;
    names.push_back(name + L" " + std::to_wstring(entry.nFileSizeLow));
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kCreatorXResult =
    "IlljY7PeQLBvmB+4XYIxLowO1RE=\r\n5T9x/NPNoOPlW78cd7C6TRcPoWQ=\r\n";  // Creator=x
const std::string kAbcResult = "IlljY7PeQLBvmB+4XYIxLowO1RE=\r\nzQio1TVMyQoKAY3AaEoBOmZzdBM=\r\n";
const std::string kQuestionMarksResult =
    "IlljY7PeQLBvmB+4XYIxLowO1RE=\r\nvXnD+k5T+2sj/QFHk6neCUdbKXY=\r\n";  // ??

// The wide command line decides the split: the program's name, the last character
// and the quotation marks are read there, where best-fit characters are none of them.
void TestWideCommandLine(const std::string& exe) {
  WriteFileBytes("data.bin", kHelloData);
  const std::wstring program = WideOf(exe);

  // The program in a folder whose name holds an ideographic space or one of U+2000 to
  // U+2006, named unquoted: in the ANSI line each is a blank that ends the name.
  for (const wchar_t space :
       {L'\u3000', L'\u2000', L'\u2001', L'\u2002', L'\u2003', L'\u2004', L'\u2005', L'\u2006'}) {
    const std::wstring folder = std::wstring(L"tool") + space + L"dir";
    const std::wstring copy = folder + L"\\objdigest.exe";
    Expect(::CreateDirectoryW(folder.c_str(), nullptr) &&
               ::CopyFileW(program.c_str(), copy.c_str(), FALSE),
           "cannot copy the program into " + Printable(folder));
    ::DeleteFileA("o.txt");
    const std::wstring line = copy + L" \"Creator=x\" \"data.bin\" \"o.txt\"";
    const Outcome run = LaunchWide(copy, line);
    ExpectEqual(run.status, kWritten, "status for the program unquoted in " + Printable(folder));
    ExpectEqual(run.out + run.err, std::string(), "silence for " + Printable(folder));
    ExpectEqual(ReadFileBytes("o.txt"), kCreatorXResult, "result for " + Printable(folder));
  }

  // The last character is cut whole: é, Ж, an emoji (two units).
  for (const std::wstring last : {L"\u00E9", L"\u0416", L"\U0001F600"}) {
    ::DeleteFileA("o");
    const std::vector<std::wstring> before = NamesHere();
    Outcome run = LaunchWide(exe, L"objdigest.exe \"f\" \"data.bin\" \"o" + last);
    ExpectEqual(run.status, kWritten, "status for a last character " + Printable(last));
    ExpectEqual(ReadFileBytes("o"), kHelloF,
                "result file o for a last character " + Printable(last));
    std::vector<std::wstring> expected = before;
    expected.push_back(L"o 60");
    std::sort(expected.begin(), expected.end());
    Expect(NamesHere() == expected, "no other file for a last character " + Printable(last));
    ::DeleteFileA("o");
    // Cut after a quotation mark, it leaves an empty result path: a quiet return.
    run = LaunchWide(exe, L"objdigest.exe \"f\" \"data.bin\" \"" + last);
    ExpectEqual(run.status, kQuiet, "status for an empty result path before " + Printable(last));
    ExpectEqual(run.out + run.err, std::string(), "silence before " + Printable(last));
    Expect(NamesHere() == before, "no file for an empty result path before " + Printable(last));
  }
  // The same through the ANSI command line, where é is one byte.
  ::DeleteFileA("o");
  Outcome run = Launch(exe, "objdigest.exe \"f\" \"data.bin\" \"o\xE9");
  ExpectEqual(run.status, kWritten, "status for an ANSI last character");
  ExpectEqual(ReadFileBytes("o"), kHelloF, "result file o for an ANSI last character");
  ::DeleteFileA("o");

  // Names holding a fullwidth quotation mark (U+FF02) or a modifier double prime
  // (U+02BA) around a blank, which best-fit maps to '"' in the ANSI line.
  for (const std::wstring mark : {L"\uFF02", L"\u02BA"}) {
    const std::wstring data = L"a" + mark + L" " + mark + L"b.bin";
    const std::wstring result = L"r" + mark + L" " + mark + L".txt";
    WriteFileBytesWide(data, kHelloData);
    run = LaunchWide(exe, L"objdigest.exe " + QuotedWide(L"f", data, result));
    ExpectEqual(run.status, kWritten, "status for names holding " + Printable(mark));
    ExpectEqual(ReadFileBytesWide(result), kHelloF, "result for names holding " + Printable(mark));
  }
  // Two wide arguments are a quiet return, though the ANSI line splits them in three.
  WriteFileBytes("secret.txt", "secret");
  WriteFileBytes("victim.txt", "victim");
  ::CreateDirectoryA("inner", nullptr);
  ::SetCurrentDirectoryA("inner");
  run =
      LaunchWide(exe, L"objdigest.exe \"F\uFF02 \uFF02..\uFF3Csecret.txt\" \"..\uFF3Cvictim.txt\"");
  ::SetCurrentDirectoryA("..");
  ExpectEqual(run.status, kQuiet, "status for two wide arguments");
  ExpectEqual(ReadFileBytes("victim.txt"), std::string("victim"), "no file overwritten");

  // U+FF3C (fullwidth reverse solidus) is a character of a name, not a separator.
  WriteFileBytesWide(L"x\uFF3Cy.bin", kBothData);
  ::CreateDirectoryA("x", nullptr);
  WriteFileBytes("x\\y.bin", kHelloData);
  run = LaunchWide(exe, L"objdigest.exe " + QuotedWide(L"f", L"x\uFF3Cy.bin", L"x\uFF3Cz.txt"));
  ExpectEqual(run.status, kWritten, "status for names holding U+FF3C");
  ExpectEqual(ReadFileBytesWide(L"x\uFF3Cz.txt"), kBothResult, "result for names holding U+FF3C");
  Expect(!Exists("x\\z.txt"), "no result below the folder x");

  // The field is hashed as the system converts it: best-fit, and '?' for each unit
  // the code page lacks.
  run =
      LaunchWide(exe, L"objdigest.exe " + QuotedWide(L"\uFF21\uFF42\uFF43", L"data.bin", L"o.txt"));
  ExpectEqual(run.status, kWritten, "status for a fullwidth field");
  ExpectEqual(ReadFileBytes("o.txt"), kAbcResult, "a fullwidth field hashes as Abc");
  run = LaunchWide(exe, L"objdigest.exe " + QuotedWide(L"\U0001F600", L"data.bin", L"o.txt"));
  ExpectEqual(run.status, kWritten, "status for an emoji field");
  ExpectEqual(ReadFileBytes("o.txt"), kQuestionMarksResult, "an emoji field hashes as ??");
  // No hashed field holds quotation mark, blank, quotation mark.
  WriteFileBytes("o.txt", "old result");
  run = LaunchWide(exe, L"objdigest.exe " + QuotedWide(L"a\uFF02 \uFF02b", L"data.bin", L"o.txt"));
  ExpectEqual(run.status, kQuiet, "status for a field whose ANSI form holds \" \"");
  ExpectEqual(ReadFileBytes("o.txt"), std::string("old result"), "old result kept");
  // A quotation mark and a blank at the field's end meet the quotation mark of the
  // delimiter after it only in the ANSI line: the field's own conversion, a" , holds no
  // " ", and is hashed.
  for (const std::wstring blank : {L" ", L"\u3000"}) {
    ::DeleteFileA("o.txt");
    run =
        LaunchWide(exe, L"objdigest.exe " + QuotedWide(L"a\uFF02" + blank, L"data.bin", L"o.txt"));
    ExpectEqual(run.status, kWritten,
                "status for a field ending in U+FF02 and " + Printable(blank));
    ExpectEqual(ReadFileBytes("o.txt"), testsupport::ExpectedResult("a\" ", BytesOf(kHelloData)),
                "the field a\" hashed for U+FF02 and " + Printable(blank));
  }

  // The system's conversion of the whole wide command line is the ANSI command line,
  // best-fit and unmappable characters included: the field's conversion is the one the
  // ANSI command line always had.
  const std::vector<std::wstring> lines = {
      L"x \uFF02 \u02BA \u3000 \u2000\u2001\u2002\u2003\u2004\u2005\u2006 \uFF3C \uFF07",
      L"x \uFF21\uFF42\uFF43 \u0416\u0436 \U0001F600 \u7D50\u679C \u00E9\u20AC\u00FF\u00A0",
      L"x \u2018\u2019\u201C\u201D \u2212 \u00AD \u0100\u0101 \u0301e\u0301",
      L"x \xD800 \xDC00 a\xDBFF",
  };
  char self[MAX_PATH];
  const DWORD selfLength = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  ::SetEnvironmentVariableA("OBJDIGEST_TESTS_ECHO_COMMAND_LINE", "1");
  for (const std::wstring& line : lines) {
    run = LaunchWide(WideOf(std::string(self, selfLength)), line);
    // Standard output is a text stream: the line ends in CR LF.
    const std::size_t split = run.out.find("\r\n");
    Expect(run.status == 0 && split != std::string::npos &&
               run.out.substr(0, split) == run.out.substr(split + 2),
           "the ANSI command line is the conversion of the wide one for " + Printable(line) +
               ": [" + run.out + "]");
  }
  ::SetEnvironmentVariableA("OBJDIGEST_TESTS_ECHO_COMMAND_LINE", nullptr);
}

// EchoCommandLines: the child of the conversion test: prints the ANSI command line and
// the conversion of the wide one, each in hexadecimal on a line of its own.
int EchoCommandLines() {
  const auto hex = [](const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
      out += digits;
    }
    return out;
  };
  std::printf("%s\n%s", hex(::GetCommandLineA()).c_str(), hex(AnsiOf(::GetCommandLineW())).c_str());
  return 0;
}

// IsDoubleByte: whether the code page holds c as two bytes.
bool IsDoubleByte(wchar_t c) {
  char ansi[8];
  return ::WideCharToMultiByte(CP_ACP, 0, &c, 1, ansi, 8, nullptr, nullptr) == 2;
}

// The invariant of the wide split: a command line whose characters all exist in the
// ANSI code page (no best-fit) has the outcome and the result bytes that the ANSI
// rule, the 8-bit split of GetCommandLineA() after the program name, gives it, but
// for one proviso in a double-byte code page: the ANSI rule cuts bytes, so where the
// first or the last character is one of two bytes, the wide rule, which cuts it
// whole, decides. The cases are random from a fixed seed, and a failure names the
// seed and the case. Code page 932 has characters of its own: among them 表, ソ and
// 能, whose second byte is 0x5C (\), and U+3000, which is no blank.
void TestSplitInvariant(const std::string& exe) {
  constexpr std::uint32_t kSeed = 20261222;
  constexpr int kCases = 300;
  const bool cp932 = ::GetACP() == 932;
  // Three characters beyond ASCII for the names.
  const wchar_t e1 = cp932 ? L'\u8868' : L'\u00E9', e2 = cp932 ? L'\u30BD' : L'\u00FC',
                e3 = cp932 ? L'\u80FD' : L'\u20AC';
  // Characters that the code page holds exactly, the ones that the cut and split look
  // at among them.
  const std::wstring alphabet =
      std::wstring(L"ab.\\ \t\"\"") + e1 + e2 + e3 + (cp932 ? L"\uFF71\u3000" : L"\u00FF\u00A0");
  for (const wchar_t c : alphabet) {
    BOOL inexact = FALSE;
    char ansi[8];
    const int bytes =
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &c, 1, ansi, 8, nullptr, &inexact);
    Expect(bytes > 0 && !inexact &&
               WideOf(std::string(ansi, static_cast<std::size_t>(bytes))) == std::wstring(1, c),
           "not a character of the code page: " + Printable(std::wstring(1, c)));
  }
  const std::wstring e1Data = std::wstring(L"d") + e1 + L".bin",
                     e2Data = std::wstring(L"d ") + e2 + L".bin";
  const std::vector<std::wstring> programs = {
      L"objdigest.exe", std::wstring(L"\"C:\\dir ") + e1 + L"\\objdigest.exe\"",
      L"C:\\a\"b c\"\\objdigest.exe", L"\"x\"",
      std::wstring(L"o") + e1 + alphabet.back() + L".exe"};
  const std::vector<std::wstring> dataNames = {L"d.bin",       e1Data, e2Data,
                                               L"missing.bin", L"dir", L"d.bin "};
  const std::vector<std::wstring> resultNames = {L"r.txt",
                                                 std::wstring(L"r") + e1 + L".txt",
                                                 std::wstring(L"r ") + e2 + L".txt",
                                                 e3 + std::wstring(L".txt"),
                                                 L"d.bin",
                                                 L"dir"};
  int outcomes[3] = {0, 0, 0};
  int provisos = 0;
  std::mt19937 generator(kSeed);
  const auto pick = [&](std::size_t count) {
    return static_cast<std::size_t>(generator() % count);
  };
  const auto randomText = [&](std::size_t longest) {
    std::wstring text;
    for (std::size_t n = pick(longest + 1); n > 0; --n) text += alphabet[pick(alphabet.size())];
    return text;
  };
  for (int index = 0; index < kCases; ++index) {
    std::wstring line = programs[pick(programs.size())];
    for (std::size_t n = pick(4); n > 0; --n) line += pick(2) ? L' ' : L'\t';
    if (pick(8) == 0) {
      line += randomText(10);
    } else {
      std::wstring args = L"\"" + randomText(6) + L"\" \"" + dataNames[pick(dataNames.size())] +
                          L"\" \"" + resultNames[pick(resultNames.size())] + L"\"";
      switch (pick(8)) {
        case 0:
          args += L' ';
          break;
        case 1:
          args += e1;
          break;
        case 2:
          args.pop_back();
          break;
        case 3:
          args += L" \"x\"";
          break;
        case 4:
          args.insert(pick(args.size() + 1), randomText(3));
          break;
        default:
          break;
      }
      line += args;
    }
    const std::string ansi = AnsiOf(line);
    const std::string what = "seed " + std::to_string(kSeed) + ", case " + std::to_string(index) +
                             ", command line [" + Printable(line) + "]";

    // A case of its own, in a fresh directory with the data files.
    const std::string folder = "case-" + std::to_string(index);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ::SetCurrentDirectoryA(folder.c_str());
    WriteFileBytesWide(L"d.bin", kHelloData);
    WriteFileBytesWide(e1Data, kBinaryData);
    WriteFileBytesWide(e2Data, kBothData);
    ::CreateDirectoryA("dir", nullptr);

    // What the ANSI rule makes of it, with the tool's own cut and split and the
    // system's own search, open and create; under the proviso, the wide rule, its
    // pieces in the code page.
    const std::u16string wideText = TextAfterProgramName(
        std::u16string_view(reinterpret_cast<const char16_t*>(line.c_str()), line.size()));
    const bool proviso =
        !wideText.empty() && (IsDoubleByte(static_cast<wchar_t>(wideText.front())) ||
                              IsDoubleByte(static_cast<wchar_t>(wideText.back())));
    provisos += proviso;
    DWORD status = kQuiet;
    std::string expectedResult;
    std::wstring resultPath;
    try {
      std::vector<std::string> pieces;
      if (proviso) {
        for (const std::u16string& piece : SplitArgumentText(wideText)) {
          pieces.push_back(AnsiOf(std::wstring(piece.begin(), piece.end())));
        }
      } else {
        pieces = testsupport::SplitAnsiArgumentText(testsupport::AnsiTextAfterProgramName(ansi));
      }
      const bool usable =
          pieces.size() == 3 && std::all_of(pieces.begin(), pieces.end(), [](const std::string& p) {
            return !p.empty() && p.find("\" \"") == std::string::npos;
          });
      WIN32_FIND_DATAW entry;
      const HANDLE search = usable && !HoldsWindowsSearchMarks(pieces[1])
                                ? ::FindFirstFileW(WideOf(pieces[1]).c_str(), &entry)
                                : INVALID_HANDLE_VALUE;
      bool found = false;
      if (search != INVALID_HANDLE_VALUE) {
        do {
          found = (entry.dwFileAttributes &
                   (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
        } while (!found && ::FindNextFileW(search, &entry));
        ::FindClose(search);
      }
      if (found) {
        const std::string data = ReadFileBytesWide(WideOf(pieces[1]));
        resultPath = WideOf(pieces[2]);
        const DWORD attributes = ::GetFileAttributesW(resultPath.c_str());
        bool creatable =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        if (attributes == INVALID_FILE_ATTRIBUTES) {
          const HANDLE probe = ::CreateFileW(resultPath.c_str(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
          creatable = probe != INVALID_HANDLE_VALUE;
          if (creatable) {
            ::CloseHandle(probe);
            ::DeleteFileW(resultPath.c_str());
          }
        }
        status = data == "<missing>" || !creatable ? kFailure : kWritten;
        expectedResult = testsupport::ExpectedResult(pieces[0], BytesOf(data));
      }
    } catch (const std::invalid_argument&) {
      status = kFailure;
    }

    ++outcomes[status];
    const std::vector<std::wstring> before = NamesHere();
    const Outcome run = index % 2 ? LaunchWide(exe, line) : Launch(exe, ansi);
    ExpectEqual(run.status, status, "status for " + what);
    ExpectEqual(run.out, std::string(), "nothing on standard output for " + what);
    if (status == kWritten) {
      ExpectEqual(ReadFileBytesWide(resultPath), expectedResult, "result for " + what);
    } else if (status == kQuiet) {
      ExpectEqual(run.err, std::string(), "silence for " + what);
      Expect(NamesHere() == before, "no file changed for " + what);
    } else {
      Expect(run.err.rfind("objdigest: ", 0) == 0 && run.err.find('\n') == run.err.size() - 1,
             "one failure line for " + what + ": [" + run.err + "]");
    }
    ::SetCurrentDirectoryA("..");
    if (failed > 0) return;  // the first failing case is the one to look at
  }
  // In code page 1252 no character has two bytes; in 932 the cases must reach the
  // proviso.
  Expect(cp932 ? provisos > 0 : provisos == 0,
         "cases under the proviso: " + std::to_string(provisos));
  std::printf(
      "%d cases from seed %lu in code page %u: %d written, %d quiet returns, %d failures, "
      "%d decided by the wide rule's cut\n",
      kCases, static_cast<unsigned long>(kSeed), ::GetACP(), outcomes[kWritten], outcomes[kQuiet],
      outcomes[kFailure], provisos);
}

// Code page 932, a double-byte one: 表, ソ and 能 are 0x95 0x5C, 0x83 0x5C and 0x94 0x5C,
// their second byte that of \. The field is hashed as those bytes, and names holding
// them are names, never a folder's end. Where the first or the last character is one
// of two bytes, the wide rule, which cuts it whole, decides, and not the ANSI rule,
// which would cut one byte of it. A report is in the code page, its trail bytes as
// they are: it parses only once decoded.
void TestCp932(const std::string& exe) {
  WriteFileBytes("data.bin", kHelloData);
  const std::wstring field = L"Creator=\"\u8868\u30BD\u80FD\"";
  const std::string fieldBytes = "Creator=\"\x95\x5C\x83\x5C\x94\x5C\"";
  ExpectEqual(AnsiOf(field), fieldBytes, "the field in code page 932");
  const std::string expected = testsupport::ExpectedResult(fieldBytes, BytesOf(kHelloData));
  Outcome run = LaunchWide(exe, L"objdigest.exe " + QuotedWide(field, L"data.bin", L"o.txt"));
  ExpectEqual(run.status, kWritten, "status for a field of double-byte characters");
  ExpectEqual(ReadFileBytes("o.txt"), expected, "a field hashed as its code page 932 bytes");
  run = Launch(exe, "objdigest.exe " + Quoted(fieldBytes, "data.bin", "a.txt"));
  ExpectEqual(run.status, kWritten, "status for the field's bytes through the ANSI line");
  ExpectEqual(ReadFileBytes("a.txt"), expected, "the same result through the ANSI line");

  // Names whose second bytes are 0x5C.
  WriteFileBytesWide(L"\u8868.bin", kBothData);
  run = Launch(exe, "objdigest.exe " + Quoted("f", "\x95\x5C.bin", "\x83\x5C.txt"));
  ExpectEqual(run.status, kWritten, "status for names of double-byte characters");
  ExpectEqual(ReadFileBytesWide(L"\u30BD.txt"), kBothResult, "result under a name holding 0x5C");

  // The last and the first character cut whole.
  struct Case {
    std::string why;
    std::wstring text;
    std::string ansiRulePiece;  // what the ANSI rule would make of the piece that differs
  };
  const std::vector<Case> cases = {
      {"a last character of two bytes", L"\"f\" \"data.bin\" \"o\u8868", "o\x95"},
      {"a first character of two bytes", L"\u8868f\" \"data.bin\" \"o\"", "\\f"},
  };
  for (const Case& c : cases) {
    const std::string ansi = AnsiOf(L"objdigest.exe " + c.text);
    const std::vector<std::string> ansiPieces =
        testsupport::SplitAnsiArgumentText(testsupport::AnsiTextAfterProgramName(ansi));
    Expect(ansiPieces.size() == 3 &&
               (ansiPieces[0] == c.ansiRulePiece || ansiPieces[2] == c.ansiRulePiece),
           "the ANSI rule cuts one byte of " + c.why);
    for (const bool wide : {true, false}) {
      ::DeleteFileA("o");
      const std::vector<std::wstring> before = NamesHere();
      run = wide ? LaunchWide(exe, L"objdigest.exe " + c.text) : Launch(exe, ansi);
      const std::string what = c.why + (wide ? ", wide" : ", ANSI");
      ExpectEqual(run.status, kWritten, "status for " + what);
      ExpectEqual(ReadFileBytes("o"), kHelloF, "result file o for " + what);
      std::vector<std::wstring> after = before;
      after.push_back(L"o 60");
      std::sort(after.begin(), after.end());
      Expect(NamesHere() == after, "no other file for " + what);
    }
  }

  // A report names the path in the code page: 表 after \\ reads 0x95 0x5C.
  run = LaunchWide(exe, L"objdigest.exe " + QuotedWide(L"f", L"data.bin", L"nodir\\\u8868.txt"));
  ExpectEqual(run.status, kFailure, "status for a missing folder");
  ExpectEqual(run.err,
              std::string("objdigest: cannot create 'nodir\\\\\x95\x5C.txt': No such file or "
                          "directory\r\n"),
              "a report in code page 932");
}

// A data file larger than the 32-bit program's address space, read in chunks to its
// end. It is made sparse: setting the end of file past the data extends the Linux
// file that wine maps it to without writing blocks. The expected lines were made on
// Linux with
//   truncate -s 4294967301 big; d=$(openssl dgst -sha1 -binary big | base64)
//   printf '%sSHA1D%s' f "$d" | openssl dgst -sha1 -binary | base64
void TestLarge(const std::string& exe) {
  const HANDLE file = ::CreateFileA("big.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER size;
  size.QuadPart = (LONGLONG{1} << 32) + 5;
  bool made = file != INVALID_HANDLE_VALUE;
  if (made) {
    // Sparse on Windows too, where the system supports it; wine's file is sparse anyway.
    DWORD ignored = 0;
    ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    made = ::SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  }
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  Expect(made, "cannot make a 4 GiB + 5 byte file");
  if (!made) return;
  const Outcome run =
      Launch(exe, "objdigest.exe " + Quoted("f", "big.bin", "result.txt"), kLongRunMilliseconds);
  ::DeleteFileA("big.bin");
  ExpectEqual(run.status, kWritten, "status for a 4 GiB + 5 byte file");
  ExpectEqual(run.out + run.err, std::string(), "silence for a 4 GiB + 5 byte file");
  ExpectEqual(ReadFileBytes("result.txt"),
              std::string("fOnYPF6syhezVECM5jdHMimn1eI=\r\n8Qq7/zIini+N1KQcmbIegYGGHC0=\r\n"),
              "result for a 4 GiB + 5 byte file");
}

// The version information and the manifest that the program carries.
void TestResources(const std::string& exe) {
  const std::wstring path = WideOf(exe);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<char> info(size);
  Expect(size > 0 && ::GetFileVersionInfoW(path.c_str(), 0, size, info.data()),
         "a version resource");
  const auto value = [&](const wchar_t* name) {
    void* text = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (size == 0 || !::VerQueryValueW(info.data(), key.c_str(), &text, &length) || length == 0)
      return std::string("<none>");
    return AnsiOf(std::wstring(static_cast<const wchar_t*>(text), length - 1));
  };
  ExpectEqual(value(L"ProductName"), std::string("objdigest"), "product name");
  ExpectEqual(value(L"FileVersion"), std::string(OBJDIGEST_FULL_VERSION), "file version");
  ExpectEqual(value(L"ProductVersion"), std::string(OBJDIGEST_FULL_VERSION), "product version");
  Expect(value(L"FileDescription") != "<none>", "a file description");
  Expect(value(L"LegalCopyright").find("The objdigest authors") != std::string::npos,
         "a copyright: " + value(L"LegalCopyright"));

  const HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  const HRSRC found =
      module ? ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) : nullptr;
  const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const std::string manifest = loaded
                                   ? std::string(static_cast<const char*>(::LockResource(loaded)),
                                                 ::SizeofResource(module, found))
                                   : std::string();
  Expect(manifest.find("level=\"asInvoker\"") != std::string::npos, "a manifest with asInvoker");
  Expect(manifest.find("<supportedOS") != std::string::npos, "a manifest with supported systems");
  Expect(manifest.find("version=\"" OBJDIGEST_VERSION ".0\"") != std::string::npos,
         "the manifest's version");
  if (module) ::FreeLibrary(module);
}

// EnterFreshDirectory: makes a new empty directory below the current one current.
bool EnterFreshDirectory(const std::string& group) {
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::string name = "work-" + group + "-" + std::to_string(attempt);
    if (::CreateDirectoryA(name.c_str(), nullptr)) return ::SetCurrentDirectoryA(name.c_str());
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (::GetEnvironmentVariableA("OBJDIGEST_TESTS_ECHO_COMMAND_LINE", nullptr, 0) > 0) {
    return EchoCommandLines();
  }
  if (argc != 3) {
    std::printf("usage: objdigest_windows_tests PATH-OF-objdigest.exe GROUP\n");
    return 2;
  }
  const std::string exe = WindowsPath(argv[1]);
  std::string group = argv[2];
  // A group named cp932-GROUP runs GROUP in code page 932, which its locale must give.
  if (group.rfind("cp932", 0) == 0) {
    if (::GetACP() != 932) {
      std::printf("%s: the ANSI code page is %u, not 932\n", group.c_str(), ::GetACP());
      return 2;
    }
    if (group.rfind("cp932-", 0) == 0) group = group.substr(6);
  }
  if (!EnterFreshDirectory(group)) {
    std::printf("cannot make a working directory\n");
    return 2;
  }
  if (group == "answers") {
    TestKnownAnswers(exe);
  } else if (group == "command-lines") {
    TestCommandLines(exe);
  } else if (group == "quiet") {
    TestQuietReturns(exe);
  } else if (group == "failures") {
    TestFailures(exe);
  } else if (group == "reports") {
    TestReports(exe);
  } else if (group == "devices") {
    TestDevices(exe);
  } else if (group == "search") {
    TestSearch(exe);
  } else if (group == "search-marks") {
    TestSearchMarks(exe);
  } else if (group == "unicode") {
    TestUnicode(exe);
  } else if (group == "wide-command-line") {
    TestWideCommandLine(exe);
  } else if (group == "cp932") {
    TestCp932(exe);
  } else if (group == "split-invariant") {
    TestSplitInvariant(exe);
  } else if (group == "large") {
    TestLarge(exe);
  } else if (group == "resources") {
    TestResources(exe);
  } else {
    std::printf("unknown group %s\n", group.c_str());
    return 2;
  }
  std::printf("%s: %d passed, %d failed\n", argv[2], passed, failed);
  return failed == 0 ? 0 : 1;
}
