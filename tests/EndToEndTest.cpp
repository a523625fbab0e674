// SPDX-License-Identifier: MIT
// Runs the built objdigest as a separate process, in a fresh directory, and checks
// its result file byte for byte, its exit status and its silence.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "Platform.h"
#include "TestSupport.h"

using namespace objdigest;

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::ExpectedResult;
using testsupport::OracleResultOfZeros;
using testsupport::ReadFileText;
using testsupport::SparseFile;
using testsupport::WriteFileBytes;

constexpr int kWritten = 0, kQuiet = 1, kFailure = 2, kHung = -2;
constexpr auto kPatience = std::chrono::seconds(30);

struct Outcome {
  int status;
  std::string out, err;
  long peakKiB = 0;  // the tool's own peak resident memory (ru_maxrss)
};

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::FreshDirectory(); }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Starts objdigest with exactly these arguments, in dir_, with its standard output
  // and standard error captured in files, and waits for it, at most kPatience; a run
  // that takes longer is killed and reported as status kHung. A launcher, when given,
  // is the command that starts objdigest. With brokenErrorPipe, standard error is a
  // pipe whose reader has already gone.
  Outcome Start(const std::vector<std::string>& arguments,
                const std::vector<std::string>& launcher = {}, bool brokenErrorPipe = false) const {
    const std::string outPath = Path("stdout.log"), errPath = Path("stderr.log");
    int errorPipe[2] = {-1, -1};
    if (brokenErrorPipe) {
      if (::pipe(errorPipe) != 0) return {-1, "", "pipe failed"};
      // The reader is gone before the tool starts, so that its report cannot reach a
      // reader however early it comes.
      ::close(errorPipe[0]);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (brokenErrorPipe) {
      posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
      posix_spawn_file_actions_addclose(&actions, errorPipe[1]);
    } else {
      posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    }
    // The signals this suite is about start at their defaults, whatever the runner
    // inherited.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (const std::string& word : launcher) argv.push_back(const_cast<char*>(word.c_str()));
    for (const std::string& word : emulator_) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(const_cast<char*>(tool_.c_str()));
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (brokenErrorPipe) ::close(errorPipe[1]);
    if (spawned != 0) return {-1, "", "spawn failed"};
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    struct rusage usage {};
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return {kHung, "", "timed out"};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Outcome run{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                ReadFileText(outPath), ReadFileText(errPath), usage.ru_maxrss};
    fs::remove(outPath);
    fs::remove(errPath);
    return run;
  }

  fs::path dir_;
  // The program that Start runs.
  std::string tool_ = OBJDIGEST_EXE;
  // The command that runs the tool's binary on a cross target (empty natively), one
  // word per '|'; OBJDIGEST_TEST_EMULATOR, when set, replaces it (a processor model's
  // pass starts the tool under that model).
  std::vector<std::string> emulator_ = [] {
    const char* given = std::getenv("OBJDIGEST_TEST_EMULATOR");
    std::vector<std::string> words;
    std::string word;
    for (const char c : std::string_view(given != nullptr ? given : OBJDIGEST_EMULATOR)) {
      if (c == '|') {
        words.push_back(std::move(word));
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) words.push_back(word);
    return words;
  }();
};

TEST_F(EndToEnd, WritesBothLinesByteForByte) {
  std::string binary = "MZ\x1A\r\n";
  binary += std::string(3, '\0');
  binary += "\xFF\xE9 tail";
  const ByteString pattern = testsupport::PatternBytes(4097);
  struct Case {
    std::string fields, data;
  };
  const std::array<Case, 5> kCases{{
      {"Creator=\"someone@example.com\" Size=\"12\"", "hello world\n"},
      {"x", ""},
      {"fields with blanks, a \"lone\" quote and \xE9 a high byte", binary},
      {"\"", std::string(100000, 'z')},
      {"f", std::string(pattern.begin(), pattern.end())},
  }};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fields);
    WriteFileBytes(Path("data.bin"), c.data);
    const Outcome run = Start({c.fields, Path("data.bin"), Path("result.txt")});
    EXPECT_EQ(run.status, kWritten);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFileText(Path("result.txt")), ExpectedResult(c.fields, BytesOf(c.data)));
  }
}

// The example that README.md shows. Expected lines from
//   d=$(openssl dgst -sha1 -binary examples/picture.txt | base64)
//   printf '%sSHA1D%s' 'Creator="someone@example.com" Size="57"' "$d" | openssl dgst -sha1 -binary
//   | base64
TEST_F(EndToEnd, ReadmeExampleGivesItsKnownAnswer) {
  const Outcome run = Start({"Creator=\"someone@example.com\" Size=\"57\"",
                             OBJDIGEST_SOURCE_DIR "/examples/picture.txt", Path("result.txt")});
  EXPECT_EQ(run.status, kWritten);
  EXPECT_EQ(ReadFileText(Path("result.txt")),
            "o46QjJalu89KNFwAwZixOHLJswU=\r\nicnJWg86cYd/5D4cEMtdtR2nbC4=\r\n");
}

TEST_F(EndToEnd, QuietReturnsTouchNothingAndPrintNothing) {
  WriteFileBytes(Path("data.bin"), "data");
  fs::create_directory(Path("folder"));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", Path("zero"));
  const std::string data = Path("data.bin"), result = Path("result.txt");
  struct Case {
    const char* why;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> kCases{
      {"no arguments", {}},
      {"two arguments", {"f", data}},
      {"four arguments", {"f", data, result, "x"}},
      {"empty fields", {"", data, result}},
      {"fields holding quote blank quote", {"a\" \"b", data, result}},
      {"two arguments whose text would split into three", {"f", data + "\" \"" + result}},
      {"empty data path", {"f", "", result}},
      {"empty result path", {"f", data, ""}},
      {"missing data file", {"f", Path("missing.bin"), result}},
      {"data path is a directory", {"f", Path("folder"), result}},
      {"wildcard matching nothing", {"f", Path("nothing*"), result}},
      // The search follows a link and finds no regular file behind these.
      {"data path is a link to /dev/zero", {"f", Path("zero"), result}},
      {"data path is a device", {"f", "/dev/zero", result}},
      {"data path is a FIFO", {"f", Path("fifo"), result}},
      {"wildcard matching only a FIFO and a link to /dev/zero", {"f", Path("*o"), result}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    WriteFileBytes(result, "old result");
    Outcome run = Start(c.arguments);
    EXPECT_EQ(run.status, kQuiet);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFileText(result), "old result");
    fs::remove(result);
    run = Start(c.arguments);
    EXPECT_EQ(run.status, kQuiet);
    EXPECT_FALSE(fs::exists(result));
  }
}

TEST_F(EndToEnd, FailuresReportOneLineAndExitWithTwo) {
  WriteFileBytes(Path("data.bin"), "data");
  struct Case {
    const char* why;
    std::vector<std::string> arguments;
    std::string report;
  };
  const std::vector<Case> kCases{
      {"missing result directory",
       {"f", Path("data.bin"), Path("no/such/result.txt")},
       "objdigest: cannot create '" + Path("no/such/result.txt") +
           "': No such file or directory\n"},
      {"full disk",
       {"f", Path("data.bin"), "/dev/full"},
       "objdigest: cannot write '/dev/full': No space left on device\n"},
      {"wildcard that finds a file it cannot open",
       {"f", Path("dat*"), Path("result.txt")},
       "objdigest: cannot open '" + Path("dat*") + "': No such file or directory\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    const Outcome run = Start(c.arguments);
    EXPECT_EQ(run.status, kFailure);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.report);
  }
  EXPECT_FALSE(fs::exists(Path("result.txt")));
}

TEST_F(EndToEnd, UnreadableDataFileIsAFailure) {
  // Root reads every file, so as root the tool runs as nobody for this test: from a
  // copy in the test's directory, which nobody may enter and write, wherever the
  // build tree lies.
  std::vector<std::string> launcher;
  if (::geteuid() == 0) {
    launcher = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    if (!fs::exists(launcher[0])) GTEST_SKIP() << "no setpriv here to run the tool as nobody";
    constexpr fs::perms kReadable =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(dir_, fs::perms::all);
    fs::copy_file(OBJDIGEST_EXE, Path("objdigest"));
    fs::permissions(Path("objdigest"), kReadable | fs::perms::owner_exec | fs::perms::group_exec |
                                           fs::perms::others_exec);
    tool_ = Path("objdigest");
    // An emulator that is a script of the source tree (the cross targets' wrapper
    // around qemu) runs from a copy likewise.
    if (!emulator_.empty() && fs::is_regular_file(emulator_.front())) {
      fs::copy_file(emulator_.front(), Path("emulator"));
      fs::permissions(Path("emulator"), kReadable | fs::perms::owner_exec |
                                            fs::perms::group_exec | fs::perms::others_exec);
      emulator_.front() = Path("emulator");
    }
    // The probe is a real run as nobody, one that must write its result.
    WriteFileBytes(Path("open.bin"), "open");
    fs::permissions(Path("open.bin"), kReadable);
    const Outcome probe = Start({"f", Path("open.bin"), Path("probe.txt")}, launcher);
    ASSERT_EQ(probe.status, kWritten) << "the tool does not run as nobody here: " << probe.err;
    ASSERT_EQ(ReadFileText(Path("probe.txt")), ExpectedResult("f", BytesOf("open")));
  }
  WriteFileBytes(Path("secret.bin"), "secret");
  fs::permissions(Path("secret.bin"), fs::perms::none);
  const Outcome run = Start({"f", Path("secret.bin"), Path("result.txt")}, launcher);
  EXPECT_EQ(run.status, kFailure);
  EXPECT_EQ(run.err, "objdigest: cannot open '" + Path("secret.bin") + "': Permission denied\n");
}

TEST_F(EndToEnd, ResultMayReplaceTheDataFile) {
  WriteFileBytes(Path("both.bin"), "the data itself");
  const Outcome run = Start({"f", Path("both.bin"), Path("both.bin")});
  EXPECT_EQ(run.status, kWritten);
  EXPECT_EQ(ReadFileText(Path("both.bin")), ExpectedResult("f", BytesOf("the data itself")));
}

TEST_F(EndToEnd, ALongerOldResultIsTruncated) {
  WriteFileBytes(Path("data.bin"), "abc");
  WriteFileBytes(Path("result.txt"), std::string(1000, '#'));
  const Outcome run = Start({"f", Path("data.bin"), Path("result.txt")});
  EXPECT_EQ(run.status, kWritten);
  const std::string result = ReadFileText(Path("result.txt"));
  EXPECT_EQ(result.size(), 60u);
  EXPECT_EQ(result, ExpectedResult("f", BytesOf("abc")));
}

TEST_F(EndToEnd, WildcardDataPathReadsTheFileOfThatLiteralName) {
  // On POSIX systems '*' may be part of a name; the search finds it, and so does the open.
  WriteFileBytes(Path("star*.bin"), "starred");
  const Outcome run = Start({"f", Path("star*.bin"), Path("result.txt")});
  EXPECT_EQ(run.status, kWritten);
  EXPECT_EQ(ReadFileText(Path("result.txt")), ExpectedResult("f", BytesOf("starred")));
}

// Each argument is taken as passed: one ending in quotation mark and blank is no
// reason to shift the others.
TEST_F(EndToEnd, ArgumentsEndingInQuoteAndBlankArePassedAsTheyAre) {
  WriteFileBytes(Path("d\" "), "quoted name");
  WriteFileBytes(Path("d"), "plain name");
  struct Case {
    std::vector<std::string> arguments;
    std::string fields, data;
  };
  const std::vector<Case> kCases{
      {{"F", Path("d\" "), Path("o")}, "F", "quoted name"},
      {{"F\" ", Path("d"), Path("o")}, "F\" ", "plain name"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    fs::remove(Path("o"));
    const Outcome run = Start(c.arguments);
    EXPECT_EQ(run.status, kWritten);
    EXPECT_EQ(ReadFileText(Path("o")), ExpectedResult(c.fields, BytesOf(c.data)));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

// A wildcard path that the search finds through an ordinary file may itself name a
// FIFO or a device: opening it must not wait, and what was opened decides.
TEST_F(EndToEnd, ADataPathThatOpensSomethingElseIsAFailure) {
  fs::create_directory(Path("w"));
  WriteFileBytes(Path("w/ab"), "ordinary");
  ASSERT_EQ(::mkfifo(Path("w/a*").c_str(), 0600), 0);
  WriteFileBytes(Path("w/zz"), "ordinary");
  fs::create_symlink("/dev/zero", Path("w/z*"));
  for (const std::string& data : {Path("w/a*"), Path("w/z*")}) {
    SCOPED_TRACE(data);
    const Outcome run = Start({"f", data, Path("result.txt")});
    EXPECT_EQ(run.status, kFailure);
    EXPECT_EQ(run.err, "objdigest: cannot read '" + data + "': not an ordinary file\n");
    EXPECT_FALSE(fs::exists(Path("result.txt")));
  }
}

// Files in /proc report a size of 0 and files in /sys one of a page, whatever they
// hold: their content is every byte that they give, to their end.
TEST_F(EndToEnd, ProcAndSysFilesDigestTheirContent) {
  int tried = 0;
  for (const char* candidate :
       {"/proc/version", "/proc/sys/kernel/ostype", "/proc/cmdline",
        "/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    SCOPED_TRACE(candidate);
    const std::string content = ReadFileText(candidate);
    if (content.empty()) continue;
    ++tried;
    const Outcome run = Start({"f", candidate, Path("result.txt")});
    EXPECT_EQ(run.status, kWritten);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFileText(Path("result.txt")), ExpectedResult("f", BytesOf(content)));
  }
  if (tried == 0) GTEST_SKIP() << "no /proc or /sys file to read here";
}

// A failed write is a failure report and status 2, never death by a signal.
TEST_F(EndToEnd, WritesThatRaiseSignalsAreOrdinaryFailures) {
  WriteFileBytes(Path("data.bin"), "data");
  Outcome run = Start({"f", Path("data.bin"), Path("no/such/result.txt")}, {}, true);
  EXPECT_EQ(run.status, kFailure) << "a report to a standard error with no reader";
  run = Start({"f", Path("data.bin"), Path("result.txt")},
              {"/bin/sh", "-c", "ulimit -f 0 && exec \"$0\" \"$@\""});
  // The limit holds for the report to stderr.log too, so the status alone tells.
  EXPECT_EQ(run.status, kFailure) << "a result file past the file-size limit";
  EXPECT_EQ(ReadFileText(Path("result.txt")), "");
}

// The result path never makes the tool wait: a FIFO without a reader is a failure
// at once, one with a reader gets the 60 bytes, and so does a pipe named as a path.
TEST_F(EndToEnd, AResultFifoIsWrittenOnlyWhenItHasAReader) {
  WriteFileBytes(Path("data.bin"), "data");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  Outcome run = Start({"f", Path("data.bin"), Path("fifo")});
  EXPECT_EQ(run.status, kFailure);
  EXPECT_EQ(run.err, "objdigest: cannot create '" + Path("fifo") + "': the FIFO has no reader\n");

  const int reader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  run = Start({"f", Path("data.bin"), Path("fifo")});
  EXPECT_EQ(run.status, kWritten);
  EXPECT_EQ(run.err, "");
  std::array<char, 128> got{};
  const ssize_t size = ::read(reader, got.data(), got.size());
  ::close(reader);
  EXPECT_EQ(std::string(got.data(), size > 0 ? static_cast<std::size_t>(size) : 0),
            ExpectedResult("f", BytesOf("data")));

  // objdigest F d >(cat): the last argument is a pipe's /dev/fd name.
  run = Start({"f", Path("data.bin"), Path("piped.txt")},
              {"/bin/bash", "-c",
               "out=${@: -1}; \"$0\" \"${@:1:$#-1}\" >(cat >\"$out.part\"; mv \"$out.part\" "
               "\"$out\"); status=$?; wait $!; exit $status"});
  EXPECT_EQ(run.status, kWritten);
  EXPECT_EQ(ReadFileText(Path("piped.txt")), ExpectedResult("f", BytesOf("data")));
}

// InjectingStrace: a launcher that runs the tool under strace with `injection` on
// the system calls on `path`, an existing file: -P names it, so that only the calls
// on it count, not the dynamic loader's; -f follows the emulator that runs the tool,
// where there is one. (Under AddressSanitizer the leak check, which cannot run under
// ptrace, is off.)
std::vector<std::string> InjectingStrace(const std::string& path, const std::string& injection) {
  return {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/strace", "-f", "-o",
          "/dev/null", "-P", fs::canonical(path).string(), "-e", injection};
}

// A write that moves no byte is a failure at once, not a reason to ask again.
TEST_F(EndToEnd, AWriteThatMakesNoProgressIsAFailure) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "no strace here to make a write return 0";
  WriteFileBytes(Path("data.bin"), "data");
  // The result file exists beforehand, so that strace can name it; the tool
  // truncates it, and its first write there makes no progress.
  WriteFileBytes(Path("result.txt"), "");
  const Outcome run = Start({"f", Path("data.bin"), Path("result.txt")},
                            InjectingStrace(Path("result.txt"), "inject=write:retval=0:when=1"));
  EXPECT_EQ(run.status, kFailure);
  EXPECT_EQ(run.err,
            "objdigest: cannot write '" + Path("result.txt") + "': the write made no progress\n");
}

// A data file that reports a size and gives fewer bytes, its size and times the same
// after the reading as before: under strace, the second read of the data file gives
// nothing, as at the file's end.
TEST_F(EndToEnd, AFileThatGivesFewerBytesThanItsSizeIsAFailure) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "no strace here to make a read return 0";
  const ByteString bytes = testsupport::PatternBytes(kReadChunkBytes + 1000);
  WriteFileBytes(Path("data.bin"), std::string(bytes.begin(), bytes.end()));
  const Outcome run = Start({"f", Path("data.bin"), Path("result.txt")},
                            InjectingStrace(Path("data.bin"), "inject=read:retval=0:when=2"));
  EXPECT_EQ(run.status, kFailure);
  EXPECT_EQ(run.err,
            "objdigest: cannot read '" + Path("data.bin") + "': the file became shorter\n");
  EXPECT_FALSE(fs::exists(Path("result.txt")));
}

// The process's own memory or descriptors running out in the search is a failure that
// names the path, not the quiet return of a file that is not there: under strace, the
// search's stat of a literal path or of a name that a pattern matches, and its reading
// of the directory, fail with ENOMEM, and its opening of the directory with EMFILE or
// ENFILE.
TEST_F(EndToEnd, RunningOutOfResourcesInTheSearchIsAFailure) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "no strace here to make a lookup fail";
  WriteFileBytes(Path("data.bin"), "data");
  WriteFileBytes(Path("d*.bin"), "data");
  const std::string pattern = Path("d*.bin");
  struct Case {
    const char* name;
    std::string path;
    std::vector<std::string> launcher;
    std::string reason;
  };
  // The directory as the search opens it, with its final '/', which -P names exactly
  // (strace notes on standard error what it resolves that into; the note is dropped).
  const auto openingTheDirectory = [&](const char* error) {
    return std::vector<std::string>{"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0",
                                    "/usr/bin/strace", "-f", "-o", "/dev/null", "-P",
                                    fs::canonical(dir_).string() + "/", "-e",
                                    std::string("inject=openat:error=") + error};
  };
  const std::vector<Case> cases = {
      {"stat of a literal path", Path("data.bin"),
       InjectingStrace(Path("data.bin"), "inject=%%stat:error=ENOMEM"), "Cannot allocate memory"},
      {"stat of a matching name", Path("da*.bin"),
       InjectingStrace(Path("data.bin"), "inject=%%stat:error=ENOMEM"), "Cannot allocate memory"},
      {"reading the directory", pattern,
       InjectingStrace(dir_.string(), "inject=getdents64:error=ENOMEM"), "Cannot allocate memory"},
      {"opening the directory, EMFILE", pattern, openingTheDirectory("EMFILE"),
       "Too many open files"},
      {"opening the directory, ENFILE", pattern, openingTheDirectory("ENFILE"),
       "Too many open files in system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Start({"f", c.path, Path("result.txt")}, c.launcher);
    const std::string note = "/usr/bin/strace: Requested path ";
    const std::string err =
        run.err.starts_with(note) ? run.err.substr(run.err.find('\n') + 1) : run.err;
    EXPECT_EQ(run.status, kFailure);
    EXPECT_EQ(err, "objdigest: cannot search for '" + c.path + "': " + c.reason + "\n");
    EXPECT_FALSE(fs::exists(Path("result.txt")));
  }
}

#if defined(OBJDIGEST_TOOL_MEMORY_TESTS)
// The tests of the tool's own memory measure its process and limit its address
// space, so they are built only where the tool runs natively and without a
// sanitizer (tests/CMakeLists.txt), whose shadow memory or emulator would be
// measured instead; a run under a processor model's emulator leaves them out
// (tests/cpu-models.sh).

class ToolMemory : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    ASSERT_TRUE(emulator_.empty())
        << "the tool's own memory is measured only when it runs natively";
  }
};

// The data file is digested as it is read: a large file needs no more memory than a
// one-byte file.
TEST_F(ToolMemory, MemoryStaysTheSameForAnyFileSize) {
  constexpr std::uintmax_t kLarge = std::uintmax_t{64} << 20;
  constexpr long kSlackKiB = 1024;
  WriteFileBytes(Path("small.bin"), "s");
  SparseFile(Path("large.bin"), kLarge);
  const Outcome small = Start({"f", Path("small.bin"), Path("small.txt")});
  const Outcome large = Start({"f", Path("large.bin"), Path("large.txt")});
  ASSERT_EQ(small.status, kWritten);
  ASSERT_EQ(large.status, kWritten);
  EXPECT_EQ(ReadFileText(Path("large.txt")), OracleResultOfZeros("f", kLarge));
  std::printf("peak memory: %ld KiB for 1 byte, %ld KiB for 64 MiB\n", small.peakKiB,
              large.peakKiB);
  EXPECT_LE(large.peakKiB, small.peakKiB + kSlackKiB);
}

// MemoryCgroup: a new memory cgroup limited to limitBytes, for a launcher to move
// the tool into; empty where this machine lets no test make one (cgroup v1 or v2,
// as root). Removed by RemoveCgroup once the run is over.
std::string MemoryCgroup(const std::string& name, std::uintmax_t limitBytes) {
  struct Hierarchy {
    const char* root;
    const char* limitFile;
  };
  for (const Hierarchy h : {Hierarchy{"/sys/fs/cgroup/memory", "memory.limit_in_bytes"},
                            Hierarchy{"/sys/fs/cgroup", "memory.max"}}) {
    std::error_code error;
    const fs::path group = fs::path(h.root) / name;
    if (!fs::exists(fs::path(h.root) / "cgroup.procs", error) ||
        !fs::create_directory(group, error)) {
      continue;
    }
    std::ofstream limit(group / h.limitFile);
    limit << limitBytes << std::flush;
    if (limit) return group.string();
    fs::remove(group, error);
  }
  return {};
}

// A data file far larger than the memory a run may take digests exactly, under an
// address-space limit and under a memory cgroup's limit.
TEST_F(ToolMemory, ALargeFileDigestsUnderAMemoryLimit) {
  constexpr std::uintmax_t kLarge = std::uintmax_t{512} << 20;
  SparseFile(Path("large.bin"), kLarge);
  const std::string expected = OracleResultOfZeros("f", kLarge);
  Outcome run = Start({"f", Path("large.bin"), Path("result.txt")},
                      {"/bin/sh", "-c", "ulimit -v 65536 && exec \"$0\" \"$@\""});
  EXPECT_EQ(run.status, kWritten) << run.err;
  EXPECT_EQ(ReadFileText(Path("result.txt")), expected);

  const std::string group =
      MemoryCgroup("objdigest-test-" + std::to_string(::getpid()), std::uintmax_t{32} << 20);
  if (group.empty()) GTEST_SKIP() << "no memory cgroup can be made here";
  fs::remove(Path("result.txt"));
  run = Start({"f", Path("large.bin"), Path("result.txt")},
              {"/bin/sh", "-c", "echo $$ >" + group + "/cgroup.procs && exec \"$0\" \"$@\""});
  std::error_code error;
  fs::remove(group, error);
  EXPECT_EQ(run.status, kWritten) << run.err;
  EXPECT_EQ(ReadFileText(Path("result.txt")), expected);
}

// Under a tightening address-space limit, the first run that no longer succeeds
// fails to allocate the chunk it reads into, and says so naming the file, before
// the limit is too tight for the process to start at all.
TEST_F(ToolMemory, AFailureToAllocateNamesTheFile) {
  constexpr long kStepKiB = 16;
  WriteFileBytes(Path("data.bin"), "data");
  for (long limit = 8192; limit > 0; limit -= kStepKiB) {
    const Outcome run =
        Start({"f", Path("data.bin"), Path("result.txt")},
              {"/bin/sh", "-c", "ulimit -v " + std::to_string(limit) + " && exec \"$0\" \"$@\""});
    if (run.status == kWritten) continue;
    SCOPED_TRACE("ulimit -v " + std::to_string(limit));
    EXPECT_EQ(run.status, kFailure);
    EXPECT_EQ(run.err, "objdigest: cannot read '" + Path("data.bin") + "': out of memory\n");
    return;
  }
  ADD_FAILURE() << "every limit let the run succeed";
}
#endif  // OBJDIGEST_TOOL_MEMORY_TESTS

// A report stays one line, and a path's control characters reach no terminal raw.
TEST_F(EndToEnd, AReportQuotesControlCharactersInPaths) {
  WriteFileBytes(Path("data.bin"), "data");
  const Outcome run = Start({"f", Path("data.bin"), Path("no\nsuch\x1b[2J/result.txt")});
  EXPECT_EQ(run.status, kFailure);
  EXPECT_EQ(run.err, "objdigest: cannot create '" + Path("no\\nsuch\\x1B[2J/result.txt") +
                         "': No such file or directory\n");
}

}  // namespace
