// End-to-end tests of objdigest.exe on Windows (run under wine on Linux). Each run
// goes through CreateProcessA with an exact command line, because a launcher such as
// wine's own re-quotes its arguments and cannot produce the command lines that
// matter here; standard output and standard error are inherited file handles.
//
// usage: objdigest_windows_tests PATH-OF-objdigest.exe GROUP
//
// The expected lines were made on Linux with
//   d=$(openssl dgst -sha1 -binary DATA | base64)
//   printf '%sSHA1D%s' FIELDS "$d" | openssl dgst -sha1 -binary | base64

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWritten = 0, kQuiet = 1, kFailure = 2;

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

// Launch: runs exe with exactly commandLine in the working directory, and waits.
Outcome Launch(const std::string& exe, const std::string& commandLine) {
  const HANDLE in = InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = InheritableFile("stdout.log", GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = InheritableFile("stderr.log", GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  DWORD status = 0xFFFFFFFF;
  if (::CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
    if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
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
  return {status, ReadFileBytes("stdout.log"), ReadFileBytes("stderr.log")};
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
  const std::vector<Case> cases = {
      {"missing result directory", Quoted("f", "data.bin", "nodir\\result.txt"),
       "objdigest: cannot create 'nodir\\result.txt': No such file or directory\r\n"},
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
  if (argc != 3) {
    std::printf("usage: objdigest_windows_tests PATH-OF-objdigest.exe GROUP\n");
    return 2;
  }
  const std::string exe = WindowsPath(argv[1]);
  const std::string group = argv[2];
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
  } else {
    std::printf("unknown group %s\n", group.c_str());
    return 2;
  }
  std::printf("%s: %d passed, %d failed\n", group.c_str(), passed, failed);
  return failed == 0 ? 0 : 1;
}
