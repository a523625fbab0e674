// SPDX-License-Identifier: MIT
// The library's C interface (objdigest.h) and its C++ face (objdigest.hpp), held
// against the oracle: the same statuses, results and reports as the program, the
// message buffer's rules, many threads at once, and a process left as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "TestSupport.h"
#include "objdigest.h"
#include "objdigest.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::BytesOf;
using testsupport::ExpectedResult;
using testsupport::PatternBytes;
using testsupport::Quoted;
using testsupport::WriteFileBytes;

// A byte that no result, message or NUL is, for buffers filled before a call.
constexpr char kJunk = '\x5A';

// TextIn: a buffer's text up to its NUL, or the whole buffer where it has none.
template <std::size_t kSize>
std::string TextIn(const std::array<char, kSize>& buffer) {
  return std::string(buffer.data(), std::find(buffer.begin(), buffer.end(), '\0'));
}

// Call: what one call of objdigest_digest_file or objdigest_digest_bytes gave.
struct Call {
  int status;
  std::string result, message;
  std::size_t messageLength;
};

Call DigestFile(std::string_view fields, const std::string& path) {
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  std::array<char, 1024> message;
  result.fill(kJunk);
  message.fill(kJunk);
  std::size_t length = 12345;
  const int status = objdigest_digest_file(fields.data(), fields.size(), path.c_str(),
                                           result.data(), message.data(), message.size(), &length);
  return {status, result.data(), message.data(), length};
}

Call DigestBytes(std::string_view fields, const objdigest::ByteString& data) {
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  std::array<char, 1024> message;
  result.fill(kJunk);
  message.fill(kJunk);
  std::size_t length = 12345;
  const int status =
      objdigest_digest_bytes(fields.data(), fields.size(), data.data(), data.size(),
                             result.data(), message.data(), message.size(), &length);
  return {status, result.data(), message.data(), length};
}

class Library : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::FreshDirectory(); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Utf8Path: the path of a name given in UTF-8, in UTF-8, as the library takes it.
  std::string Utf8Path(const std::string& name) const {
    const std::u8string path = (dir_ / fs::path(std::u8string(name.begin(), name.end()))).u8string();
    return std::string(path.begin(), path.end());
  }
  static fs::path FromUtf8(const std::string& path) {
    return fs::path(std::u8string(path.begin(), path.end()));
  }

  fs::path dir_;
};

// Every kind of input that the program meets, with its status and report, through
// objdigest_digest_file; the data files' contents through objdigest_digest_bytes too.
TEST_F(Library, GivesTheProgramsOutcomeForEachKindOfInput) {
  const objdigest::ByteString kib = PatternBytes(1024);
  WriteFileBytes(Path("empty.bin"), "");
  WriteFileBytes(Path("kib.bin"), std::string(kib.begin(), kib.end()));
  WriteFileBytes(Path("abc"), "found by the search for ab*, which itself names nothing");
  fs::create_directory(Path("directory"));
#if !defined(_WIN32)
  // Windows drops the name before ".." without looking for it, and could not make a
  // directory of that name.
  fs::create_directory(Path("a\" \"b"));
#endif
  const std::string longFields = "Creator=\"" + std::string(100000, 'x') + "\"";
  const std::string nulFields("Creator=\"a\0b\" Size=\"3\"", 22);
  const std::string nonUtf8Fields = "Name=\"\xFF\xFE\x80\xC0\xAF\" Size=\"1\"";
  const std::string kFields = "Creator=\"someone@example.com\" Size=\"57\"";

  struct Case {
    const char* name;
    std::string fields, file;
    const objdigest::ByteString* data;  // the content, for a written result
    int status;
    std::string reportStart, reportEnd;  // a failure's report, around the system's words
  };
  const objdigest::ByteString none;
  const std::vector<Case> cases = {
      {"empty file", kFields, "empty.bin", &none, OBJDIGEST_WRITTEN, "", ""},
      {"1 KiB", kFields, "kib.bin", &kib, OBJDIGEST_WRITTEN, "", ""},
      {"long field text", longFields, "kib.bin", &kib, OBJDIGEST_WRITTEN, "", ""},
      {"field text with NUL bytes", nulFields, "kib.bin", &kib, OBJDIGEST_WRITTEN, "", ""},
      {"field text outside UTF-8", nonUtf8Fields, "kib.bin", &kib, OBJDIGEST_WRITTEN, "", ""},
      {"missing file", kFields, "missing.bin", nullptr, OBJDIGEST_QUIET, "", ""},
      {"a directory", kFields, "directory", nullptr, OBJDIGEST_QUIET, "", ""},
      {"empty field text", "", "kib.bin", nullptr, OBJDIGEST_QUIET, "", ""},
      {"field text holding the delimiter", "a\" \"b", "kib.bin", nullptr, OBJDIGEST_QUIET, "", ""},
      {"path holding the delimiter", kFields, "kib\" \"bin", nullptr, OBJDIGEST_QUIET, "", ""},
      {"path holding the delimiter to a file that is there", kFields, "a\" \"b/../kib.bin",
       nullptr, OBJDIGEST_QUIET, "", ""},
      {"a path that cannot be opened", kFields, "ab*", nullptr, OBJDIGEST_FAILED,
       "cannot open " + Quoted(Path("ab*")) + ": ",
#if defined(_WIN32)
       ""},
#else
       "No such file or directory"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Call call = DigestFile(c.fields, Path(c.file));
    EXPECT_EQ(call.status, c.status);
    EXPECT_EQ(call.messageLength, call.message.size());
    if (c.status == OBJDIGEST_WRITTEN) {
      EXPECT_EQ(call.result, ExpectedResult(c.fields, *c.data));
      EXPECT_EQ(call.message, "");
      const Call bytes = DigestBytes(c.fields, *c.data);
      EXPECT_EQ(bytes.status, OBJDIGEST_WRITTEN);
      EXPECT_EQ(bytes.result, call.result);
    } else {
      EXPECT_EQ(call.result, "");
    }
    if (c.status == OBJDIGEST_FAILED) {
      EXPECT_EQ(call.message.substr(0, c.reportStart.size()), c.reportStart);
      EXPECT_GT(call.message.size(), c.reportStart.size());
      EXPECT_TRUE(call.message.ends_with(c.reportEnd)) << call.message;
    } else {
      EXPECT_EQ(call.message, "");
    }
  }
  // A NULL path is an empty one.
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  EXPECT_EQ(objdigest_digest_file("F", 1, nullptr, result.data(), nullptr, 0, nullptr),
            OBJDIGEST_QUIET);
}

#if !defined(_WIN32)
// A path that the search finds through another name but that opens a FIFO.
TEST_F(Library, RefusesWhatIsNotAnOrdinaryFile) {
  WriteFileBytes(Path("ab"), "an ordinary file that a* matches");
  ASSERT_EQ(::mkfifo(Path("a*").c_str(), 0600), 0);
  const Call call = DigestFile("F", Path("a*"));
  EXPECT_EQ(call.status, OBJDIGEST_FAILED);
  EXPECT_EQ(call.message, "cannot read " + Quoted(Path("a*")) + ": not an ordinary file");
  EXPECT_EQ(call.result, "");
}

// InChild: what work, run in a child process, gives: its text, through a pipe.
template <typename Work>
std::string InChild(const Work& work) {
  int pipe[2] = {-1, -1};
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no child";
  if (child == 0) {
    ::close(pipe[0]);
    const std::string told = work();
    const bool written =
        ::write(pipe[1], told.data(), told.size()) == static_cast<ssize_t>(told.size());
    ::_exit(written ? 0 : 4);
  }
  ::close(pipe[1]);
  std::string told;
  std::array<char, 512> part;
  for (ssize_t got; (got = ::read(pipe[0], part.data(), part.size())) > 0;) {
    told.append(part.data(), static_cast<std::size_t>(got));
  }
  ::close(pipe[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return told + " (the child ended with " + std::to_string(status) + ")";
  }
  return told;
}

// ToldText: status, reason, system error and report of objdigest_digest_file_ex, as
// one line.
std::string ToldText(const std::string& path) {
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  std::array<char, 1024> message;
  objdigest_outcome outcome{};
  outcome.size = sizeof outcome;
  const int status = objdigest_digest_file_ex("F", 1, path.c_str(), result.data(), message.data(),
                                              message.size(), nullptr, &outcome);
  return std::to_string(status) + " " + std::to_string(outcome.status) + " " +
         std::to_string(outcome.reason) + " " + std::to_string(outcome.system_error) + " " +
         message.data();
}

// A file that the caller may not read: the open's refusal, EACCES. As root, which
// reads every file, in a child that is nobody.
TEST_F(Library, TellsAnOpenThatWasRefused) {
  WriteFileBytes(Path("secret.bin"), "data");
  fs::permissions(Path("secret.bin"), fs::perms::none);
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const std::string path = Path("secret.bin");
  const std::string told = InChild([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      return std::string("cannot become nobody");
    }
    return ToldText(path);
  });
  EXPECT_EQ(told, "2 2 " + std::to_string(OBJDIGEST_REASON_CANNOT_OPEN) + " " +
                      std::to_string(EACCES) + " cannot open " + Quoted(path) +
                      ": Permission denied");
}

#if !defined(__SANITIZE_ADDRESS__)
// With every descriptor of the process in use, a search that must open the directory
// has not learnt whether the file is there: a failure naming the path, not the quiet
// 1. In a child process, whose descriptor limit is its own. Not under the sanitizers,
// whose checks of memory need descriptors of their own (a pipe); the program's test
// of the same, under strace, runs there.
TEST_F(Library, ASearchWithoutADescriptorToSpareIsAFailure) {
  WriteFileBytes(Path("data.bin"), "data");
  WriteFileBytes(Path("d*.bin"), "data");
  const std::string path = Path("d*.bin");
  const std::string told = InChild([&] {
    const rlimit limit{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("no limit");
    while (::open("/dev/null", O_RDONLY) >= 0) {
    }
    const Call call = DigestFile("F", path);
    return std::to_string(call.status) + " " + call.message + "|" + call.result + "|" +
           ToldText(path);
  });
  EXPECT_EQ(told, "2 cannot search for " + Quoted(path) + ": Too many open files||2 2 " +
                      std::to_string(OBJDIGEST_REASON_CANNOT_SEARCH) + " " +
                      std::to_string(EMFILE) + " cannot search for " + Quoted(path) +
                      ": Too many open files");
}
#endif  // !__SANITIZE_ADDRESS__
#endif

// The data in memory, around the block edges, and the field's checks.
TEST(LibraryBytes, MatchesTheOracle) {
  constexpr std::array<std::size_t, 11> kLengths{0, 1, 55, 56, 63, 64, 65, 127, 128, 1024, 65537};
  for (const std::size_t length : kLengths) {
    SCOPED_TRACE(length);
    const objdigest::ByteString data = PatternBytes(length);
    const Call call = DigestBytes("Size=\"x\"", data);
    EXPECT_EQ(call.status, OBJDIGEST_WRITTEN);
    EXPECT_EQ(call.result, ExpectedResult("Size=\"x\"", data));
  }
  EXPECT_EQ(DigestBytes("", PatternBytes(3)).status, OBJDIGEST_QUIET);
  EXPECT_EQ(DigestBytes("x\" \"y", PatternBytes(3)).status, OBJDIGEST_QUIET);
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  EXPECT_EQ(objdigest_digest_bytes("F", 1, nullptr, 0, result.data(), nullptr, 0, nullptr),
            OBJDIGEST_WRITTEN);
  EXPECT_EQ(std::string(result.data()), ExpectedResult("F", {}));
}

// The checksum line alone equals line 2 of the whole result.
TEST(LibraryChecksum, IsTheResultsSecondLine) {
  const std::string fields("With \0 NUL and \xFF", 17);
  const std::string whole = ExpectedResult(fields, PatternBytes(100));
  std::array<char, OBJDIGEST_LINE_SIZE> checksum;
  checksum.fill(kJunk);
  // The digest line is read for its 28 characters, whatever follows them.
  EXPECT_EQ(objdigest_checksum_line(fields.data(), fields.size(), whole.data(), checksum.data()),
            OBJDIGEST_WRITTEN);
  EXPECT_EQ(std::string(checksum.data()), whole.substr(30, 28));
  checksum.fill(kJunk);
  EXPECT_EQ(objdigest_checksum_line("", 0, whole.data(), checksum.data()), OBJDIGEST_QUIET);
  EXPECT_EQ(std::string(checksum.data()), "");
  EXPECT_EQ(objdigest_checksum_line("F", 1, nullptr, checksum.data()), OBJDIGEST_FAILED);
  EXPECT_EQ(objdigest_checksum_line("F", 1, whole.data(), nullptr), OBJDIGEST_FAILED);
}

// CharacterEnds: every length of a prefix of text that ends where a UTF-8 character
// ends (well-formed text assumed: a lead byte's high bits give the length).
std::vector<std::size_t> CharacterEnds(std::string_view text) {
  std::vector<std::size_t> ends{0};
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    ends.push_back(at);
  }
  return ends;
}

// A report cut to every buffer size: NUL-terminated, never inside a character, the
// whole length told.
TEST_F(Library, CutsAMessageOnlyAtACharacterBoundary) {
  // Two-, three- and four-byte characters in the path that the report names.
  const std::string name = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  fs::create_directory(FromUtf8(Utf8Path(name)));
  WriteFileBytes(FromUtf8(Utf8Path(name + "/abc")), "x");
  const std::string path = Utf8Path(name + "/ab*");
  const Call full = DigestFile("F", path);
  ASSERT_EQ(full.status, OBJDIGEST_FAILED);
  ASSERT_NE(full.message.find(name), std::string::npos) << full.message;
  const std::vector<std::size_t> ends = CharacterEnds(full.message);

  for (std::size_t size = 0; size <= full.message.size() + 2; ++size) {
    SCOPED_TRACE(size);
    std::vector<char> message(size + 1, kJunk);
    std::array<char, OBJDIGEST_RESULT_SIZE> result;
    std::size_t length = 0;
    EXPECT_EQ(objdigest_digest_file("F", 1, path.c_str(), result.data(),
                                    size == 0 ? nullptr : message.data(), size, &length),
              OBJDIGEST_FAILED);
    EXPECT_EQ(length, full.message.size());
    EXPECT_EQ(message[size], kJunk) << "written past the buffer";
    if (size == 0) continue;
    const std::size_t expected = *std::prev(
        std::upper_bound(ends.begin(), ends.end(), std::min(size - 1, full.message.size())));
    EXPECT_EQ(std::strlen(message.data()), expected);
    EXPECT_EQ(std::string(message.data()), full.message.substr(0, expected));
  }
}

// Broken promises of a caller fail without touching what they point at.
TEST(LibraryArguments, InvalidOnesFail) {
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  std::array<char, 64> message;
  std::size_t length = 0;
  EXPECT_EQ(objdigest_digest_file("F", 1, "x", nullptr, message.data(), message.size(), &length),
            OBJDIGEST_FAILED);
  EXPECT_EQ(std::string(message.data()), "invalid argument");
  EXPECT_EQ(objdigest_digest_file(nullptr, 1, "x", result.data(), message.data(), message.size(),
                                  &length),
            OBJDIGEST_FAILED);
  EXPECT_EQ(objdigest_digest_bytes("F", 1, nullptr, 1, result.data(), message.data(),
                                   message.size(), &length),
            OBJDIGEST_FAILED);
  EXPECT_EQ(objdigest_digest_file("F", 1, "x", result.data(), nullptr, 5, &length),
            OBJDIGEST_FAILED);
  EXPECT_EQ(length, std::string_view("invalid argument").size());
}

// A field or data size that no object has, past PTRDIFF_MAX bytes or past the end of
// the address space from where it starts, is refused before a byte is read, in the
// library's own words, not the C++ runtime's.
TEST(LibraryArguments, SizesThatNoObjectHasAreInvalid) {
  const std::string fields = "F";
  const std::string data = "data";
  const std::string digest(28, 'A');
  constexpr std::size_t kMax = SIZE_MAX;
  const std::size_t pastTheEnd = UINTPTR_MAX - reinterpret_cast<std::uintptr_t>(fields.data()) + 1;
  const std::size_t pastPtrdiff = static_cast<std::size_t>(PTRDIFF_MAX) + 1;
  for (const std::size_t size : {kMax, kMax - 32, pastTheEnd, pastPtrdiff}) {
    SCOPED_TRACE(size);
    std::array<char, OBJDIGEST_RESULT_SIZE> result;
    std::array<char, 64> message;
    result.fill(kJunk);
    message.fill(kJunk);
    EXPECT_EQ(objdigest_digest_file(fields.data(), size, "x", result.data(), message.data(),
                                    message.size(), nullptr),
              OBJDIGEST_FAILED);
    EXPECT_EQ(std::string(message.data()), "invalid argument");
    EXPECT_EQ(std::string(result.data()), "");
    message.fill(kJunk);
    EXPECT_EQ(objdigest_digest_bytes(fields.data(), size, data.data(), data.size(), result.data(),
                                     message.data(), message.size(), nullptr),
              OBJDIGEST_FAILED);
    EXPECT_EQ(std::string(message.data()), "invalid argument");
    message.fill(kJunk);
    EXPECT_EQ(objdigest_digest_bytes(fields.data(), fields.size(), data.data(), size,
                                     result.data(), message.data(), message.size(), nullptr),
              OBJDIGEST_FAILED);
    EXPECT_EQ(std::string(message.data()), "invalid argument");
    std::array<char, OBJDIGEST_LINE_SIZE> checksum;
    checksum.fill(kJunk);
    EXPECT_EQ(objdigest_checksum_line(fields.data(), size, digest.data(), checksum.data()),
              OBJDIGEST_FAILED);
    EXPECT_EQ(std::string(checksum.data()), "");
  }
  // A size within PTRDIFF_MAX from a start so near the end of the address space that
  // the range would wrap: never read.
  const auto nearTheEnd = reinterpret_cast<const char*>(UINTPTR_MAX - 15);
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  std::array<char, 64> message;
  EXPECT_EQ(objdigest_digest_bytes(nearTheEnd, 100, data.data(), data.size(), result.data(),
                                   message.data(), message.size(), nullptr),
            OBJDIGEST_FAILED);
  EXPECT_EQ(std::string(message.data()), "invalid argument");
  EXPECT_EQ(objdigest_digest_bytes(fields.data(), fields.size(), nearTheEnd, 100, result.data(),
                                   message.data(), message.size(), nullptr),
            OBJDIGEST_FAILED);
  EXPECT_EQ(std::string(message.data()), "invalid argument");
}

// The header's rules on the buffers, each call's result and message filled with other
// bytes before it: NULL fields with size 0 are an empty field text; a refused call
// and a quiet one leave an empty result; a message of size 0 is never written, even
// where message points at a byte (the call that asks for message_length alone), and
// the length is still told.
TEST_F(Library, KeepsTheBufferRules) {
  WriteFileBytes(Path("abc"), "x");
  const std::string found = Path("abc"), failing = Path("ab*");
  const std::string invalid = "invalid argument";
  const Call failure = DigestFile("F", failing);
  ASSERT_EQ(failure.status, OBJDIGEST_FAILED);
  using Caller = int (*)(const std::string& found, const std::string& failing, char* result,
                         char* message, std::size_t size, std::size_t* length);
  struct Case {
    const char* name;
    Caller call;
    int status;
    std::string result, report;
  };
  const std::vector<Case> cases = {
      {"file: NULL fields with size 0",
       [](const std::string& f, const std::string&, char* r, char* m, std::size_t s,
          std::size_t* l) { return objdigest_digest_file(nullptr, 0, f.c_str(), r, m, s, l); },
       OBJDIGEST_QUIET, "", ""},
      {"bytes: NULL fields with size 0",
       [](const std::string&, const std::string&, char* r, char* m, std::size_t s,
          std::size_t* l) { return objdigest_digest_bytes(nullptr, 0, "x", 1, r, m, s, l); },
       OBJDIGEST_QUIET, "", ""},
      {"bytes: NULL data with size 0",
       [](const std::string&, const std::string&, char* r, char* m, std::size_t s,
          std::size_t* l) { return objdigest_digest_bytes("F", 1, nullptr, 0, r, m, s, l); },
       OBJDIGEST_WRITTEN, ExpectedResult("F", {}), ""},
      {"file: written",
       [](const std::string& f, const std::string&, char* r, char* m, std::size_t s,
          std::size_t* l) { return objdigest_digest_file("F", 1, f.c_str(), r, m, s, l); },
       OBJDIGEST_WRITTEN, ExpectedResult("F", BytesOf("x")), ""},
      {"file: a failure",
       [](const std::string&, const std::string& g, char* r, char* m, std::size_t s,
          std::size_t* l) { return objdigest_digest_file("F", 1, g.c_str(), r, m, s, l); },
       OBJDIGEST_FAILED, "", failure.message},
      {"file: NULL fields with size 1",
       [](const std::string& f, const std::string&, char* r, char* m, std::size_t s,
          std::size_t* l) { return objdigest_digest_file(nullptr, 1, f.c_str(), r, m, s, l); },
       OBJDIGEST_FAILED, "", invalid},
      {"bytes: NULL fields with size 1",
       [](const std::string&, const std::string&, char* r, char* m, std::size_t s,
          std::size_t* l) { return objdigest_digest_bytes(nullptr, 1, "x", 1, r, m, s, l); },
       OBJDIGEST_FAILED, "", invalid},
      {"bytes: NULL data with size 1",
       [](const std::string&, const std::string&, char* r, char* m, std::size_t s,
          std::size_t* l) { return objdigest_digest_bytes("F", 1, nullptr, 1, r, m, s, l); },
       OBJDIGEST_FAILED, "", invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<char, OBJDIGEST_RESULT_SIZE> result;
    std::array<char, 1024> message;
    result.fill(kJunk);
    message.fill(kJunk);
    std::size_t length = 12345;
    EXPECT_EQ(c.call(found, failing, result.data(), message.data(), message.size(), &length),
              c.status);
    EXPECT_EQ(TextIn(result), c.result);
    EXPECT_EQ(TextIn(message), c.report);
    EXPECT_EQ(length, c.report.size());

    // A message of size 0, at a guard byte and at NULL.
    char guard = kJunk;
    result.fill(kJunk);
    length = 12345;
    EXPECT_EQ(c.call(found, failing, result.data(), &guard, 0, &length), c.status);
    EXPECT_EQ(guard, kJunk) << "a message of size 0 was written";
    EXPECT_EQ(length, c.report.size());
    EXPECT_EQ(TextIn(result), c.result);
    EXPECT_EQ(c.call(found, failing, result.data(), nullptr, 0, nullptr), c.status);
  }
  // A NULL message with a size above 0 is refused, the result emptied.
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  result.fill(kJunk);
  EXPECT_EQ(objdigest_digest_file("F", 1, found.c_str(), result.data(), nullptr, 5, nullptr),
            OBJDIGEST_FAILED);
  EXPECT_EQ(result[0], '\0');
  result.fill(kJunk);
  EXPECT_EQ(objdigest_digest_bytes("F", 1, "x", 1, result.data(), nullptr, 5, nullptr),
            OBJDIGEST_FAILED);
  EXPECT_EQ(result[0], '\0');
  // The checksum line takes NULL fields with size 0 as an empty field text too.
  const std::string line = ExpectedResult("F", BytesOf("x"));
  std::array<char, OBJDIGEST_LINE_SIZE> checksum;
  checksum.fill(kJunk);
  EXPECT_EQ(objdigest_checksum_line(nullptr, 0, line.data(), checksum.data()), OBJDIGEST_QUIET);
  EXPECT_EQ(checksum[0], '\0');
  checksum.fill(kJunk);
  EXPECT_EQ(objdigest_checksum_line(nullptr, 1, line.data(), checksum.data()), OBJDIGEST_FAILED);
  EXPECT_EQ(checksum[0], '\0');
}

// 8 threads at once, 500 calls each, on different files and fields: every answer
// exact.
TEST_F(Library, AnswersManyThreadsAtOnce) {
  constexpr int kThreads = 8, kCalls = 500, kFiles = 8;
  std::vector<objdigest::ByteString> contents;
  for (int f = 0; f < kFiles; ++f) {
    contents.push_back(testsupport::RandomBytes(static_cast<std::size_t>(f) * 997, 40u + static_cast<std::uint32_t>(f)));
    WriteFileBytes(Path("data" + std::to_string(f)),
                   std::string(contents.back().begin(), contents.back().end()));
  }
  WriteFileBytes(Path("abc"), "x");
  // Each (thread, call) pair's expected result, worked out before the threads start.
  std::vector<std::string> fields, expected;
  for (int i = 0; i < kThreads * kCalls; ++i) {
    fields.push_back("Thread=\"" + std::to_string(i / kCalls) + "\" Call=\"" +
                     std::to_string(i % kCalls) + "\"");
    expected.push_back(ExpectedResult(fields.back(), contents[static_cast<std::size_t>(i % kFiles)]));
  }
  const std::string failing = Path("ab*");
  const Call failure = DigestFile("F", failing);
  ASSERT_EQ(failure.status, OBJDIGEST_FAILED);

  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int c = 0; c < kCalls; ++c) {
        const auto i = static_cast<std::size_t>(t * kCalls + c);
        const std::size_t file = i % kFiles;
        Call call;
        switch (c % 4) {
          case 0:
          case 1:
            call = DigestFile(fields[i], Path("data" + std::to_string(file)));
            break;
          case 2:
            call = DigestBytes(fields[i], contents[file]);
            break;
          default:
            // A failure and its report, from every thread at once.
            call = DigestFile(fields[i], failing);
            if (call.status != OBJDIGEST_FAILED || call.message != failure.message) ++wrong;
            continue;
        }
        if (call.status != OBJDIGEST_WRITTEN || call.result != expected[i]) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// The library changes nothing of the process: no signal disposition, no current
// directory, no error mode.
TEST_F(Library, LeavesTheProcessAsItWas) {
  WriteFileBytes(Path("abc"), "x");
  const fs::path directory = fs::current_path();
#if defined(_WIN32)
  const UINT processMode = ::GetErrorMode();
  const DWORD threadMode = ::GetThreadErrorMode();
#else
  struct sigaction pipeBefore {}, sizeBefore {}, pipeAfter {}, sizeAfter {};
  ::sigaction(SIGPIPE, nullptr, &pipeBefore);
  ::sigaction(SIGXFSZ, nullptr, &sizeBefore);
#endif
  EXPECT_EQ(DigestFile("F", Path("abc")).status, OBJDIGEST_WRITTEN);
  EXPECT_EQ(DigestFile("F", Path("ab*")).status, OBJDIGEST_FAILED);
  EXPECT_EQ(fs::current_path(), directory);
#if defined(_WIN32)
  EXPECT_EQ(::GetErrorMode(), processMode);
  EXPECT_EQ(::GetThreadErrorMode(), threadMode);
#else
  ::sigaction(SIGPIPE, nullptr, &pipeAfter);
  ::sigaction(SIGXFSZ, nullptr, &sizeAfter);
  EXPECT_EQ(pipeAfter.sa_handler, pipeBefore.sa_handler);
  EXPECT_EQ(sizeAfter.sa_handler, sizeBefore.sa_handler);
#endif
}

// The header's version is the library's, and both are the project's.
TEST(LibraryVersion, IsTheProjects) {
  EXPECT_EQ(objdigest_version_number(), static_cast<unsigned long>(OBJDIGEST_VERSION_NUMBER));
  EXPECT_EQ(std::string(objdigest_version_text()), OBJDIGEST_TEST_FULL_VERSION);
  EXPECT_EQ(std::to_string(OBJDIGEST_VERSION_MAJOR) + "." + std::to_string(OBJDIGEST_VERSION_MINOR) +
                "." + std::to_string(OBJDIGEST_VERSION_PATCH),
            OBJDIGEST_TEST_PROJECT_VERSION);
  EXPECT_EQ(objdigest::VersionText(), OBJDIGEST_TEST_FULL_VERSION);
}

// The C++ face: the same answers, as a struct.
TEST_F(Library, CppInterfaceGivesTheSameAnswers) {
  const objdigest::ByteString data = PatternBytes(1024);
  WriteFileBytes(Path("kib.bin"), std::string(data.begin(), data.end()));
  WriteFileBytes(Path("abc"), "x");
  const std::string fields("Creator=\"\0\xFF\"", 12);
  const objdigest::Digests file = objdigest::DigestFile(fields, fs::path(Path("kib.bin")));
  ASSERT_TRUE(file);
  EXPECT_EQ(file.ResultText(), ExpectedResult(fields, data));
  EXPECT_EQ(file.dataDigest + "\r\n" + file.checksum + "\r\n", file.ResultText());
  const objdigest::Digests bytes =
      objdigest::DigestBytes(fields, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  EXPECT_EQ(bytes.ResultText(), file.ResultText());
  EXPECT_EQ(objdigest::ChecksumLine(fields, file.dataDigest), file.checksum);
  EXPECT_EQ(objdigest::ChecksumLine(fields, "too short"), "");
  EXPECT_EQ(objdigest::ChecksumLine(fields, file.dataDigest.substr(0, 27)), "");
  EXPECT_EQ(objdigest::ChecksumLine(fields, file.dataDigest + "="), "");

  const objdigest::Digests missing = objdigest::DigestFile(fields, fs::path(Path("missing")));
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.status, objdigest::Status::kQuiet);
  const objdigest::Digests failed = objdigest::DigestFile(fields, fs::path(Path("ab*")));
  EXPECT_EQ(failed.status, objdigest::Status::kFailed);
  EXPECT_EQ(failed.message, DigestFile(fields, Path("ab*")).message);
  // A report longer than any fixed buffer comes whole.
  const std::string deep = Path(std::string(200, 'd'));
  fs::create_directory(deep);
  WriteFileBytes(fs::path(deep) / "abc", "x");
  const objdigest::Digests long_ = objdigest::DigestFile(fields, fs::path(deep) / "ab*");
  EXPECT_EQ(long_.status, objdigest::Status::kFailed);
  EXPECT_EQ(long_.message.find(Quoted((fs::path(deep) / "ab*").string())), 12u) << long_.message;
}

// A path that holds a NUL names no file, not the file that its part before the NUL
// names: kFailed, with the C call's report of an invalid argument.
TEST_F(Library, CppInterfaceRefusesAPathHoldingANul) {
  WriteFileBytes(Path("s010.bin"), "data");
  const std::string nul(1, '\0');
  std::vector<std::string> paths = {Path("s010.bin") + nul + "junk", Path("s010.bin") + nul,
                                    nul + Path("s010.bin")};
  ASSERT_TRUE(objdigest::DigestFile("F", fs::path(Path("s010.bin"))));
#if !defined(_WIN32)
  // A pattern before the NUL, which the search would match (no Windows name holds '*').
  WriteFileBytes(Path("s0*"), "data");
  ASSERT_TRUE(objdigest::DigestFile("F", fs::path(Path("s0*"))));
  paths.push_back(Path("s0*") + nul + "x");
#endif
  for (const std::string& path : paths) {
    SCOPED_TRACE(path.size());
    const objdigest::Digests digests = objdigest::DigestFile("F", fs::path(path));
    EXPECT_EQ(digests.status, objdigest::Status::kFailed);
    EXPECT_EQ(digests.message, "invalid argument");
    EXPECT_EQ(digests.dataDigest, "");
    EXPECT_EQ(digests.checksum, "");
  }
}

// ChecksumLine's status: each outcome told apart, the checksum empty but on kWritten;
// the overload without it gives the same text.
TEST(LibraryChecksum, CppInterfaceTellsTheStatus) {
  const std::string fields = "Creator=\"a\"";
  const std::string whole = ExpectedResult(fields, BytesOf("data"));
  const std::string dataDigest = whole.substr(0, 28), line = whole.substr(30, 28);
  struct Case {
    const char* name;
    std::string fields, dataDigest;
    objdigest::Status status;
    std::string checksum;
  };
  const std::vector<Case> cases = {
      {"usable", fields, dataDigest, objdigest::Status::kWritten, line},
      {"empty field text", "", dataDigest, objdigest::Status::kQuiet, ""},
      {"field text holding the delimiter", "a\" \"b", dataDigest, objdigest::Status::kQuiet, ""},
      {"digest line too short", fields, dataDigest.substr(0, 27), objdigest::Status::kFailed, ""},
      {"digest line too long", fields, dataDigest + "=", objdigest::Status::kFailed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string checksum = "left from before";
    EXPECT_EQ(objdigest::ChecksumLine(c.fields, c.dataDigest, checksum), c.status);
    EXPECT_EQ(checksum, c.checksum);
    EXPECT_EQ(objdigest::ChecksumLine(c.fields, c.dataDigest), c.checksum);
  }
}

// WholeMessage: the C call's whole report for path, in a buffer of the size that a
// first call of size 0 told.
std::string WholeMessage(const std::string& path) {
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  std::size_t length = 0;
  EXPECT_EQ(objdigest_digest_file("F", 1, path.c_str(), result.data(), nullptr, 0, &length),
            OBJDIGEST_FAILED);
  std::vector<char> message(length + 1, kJunk);
  EXPECT_EQ(objdigest_digest_file("F", 1, path.c_str(), result.data(), message.data(),
                                  message.size(), &length),
            OBJDIGEST_FAILED);
  return std::string(message.data(), length);
}

// The C++ face's report is the C call's whole report for a path of characters that
// each take several bytes in it: on POSIX controls and bytes outside UTF-8 (\xHH
// each), on Windows C1 controls (\uHHHH each) and a character outside the BMP,
// which the wide report holds as a surrogate pair.
TEST_F(Library, CppInterfaceGivesAReportOfEscapedCharactersWhole) {
#if defined(_WIN32)
  std::wstring name(100, L'\x0085');
  name += L"\xD83D\xDE00";  // U+1F600
  std::string escaped;
  for (int i = 0; i < 100; ++i) escaped += "\\u0085";
  escaped += "\xF0\x9F\x98\x80";
#else
  std::string name;
  for (int i = 0; i < 100; ++i) name += "\x01\xFF";
  std::string escaped;
  for (int i = 0; i < 100; ++i) escaped += "\\x01\\xFF";
#endif
  const fs::path directory = dir_ / name;
  fs::create_directory(directory);
  WriteFileBytes(directory / "abc", "x");
  const fs::path failing = directory / "ab*";
  const objdigest::Digests failed = objdigest::DigestFile("F", failing);
  EXPECT_EQ(failed.status, objdigest::Status::kFailed);
#if defined(_WIN32)
  const std::u8string u8 = failing.u8string();
  const std::string whole = WholeMessage(std::string(u8.begin(), u8.end()));
#else
  const std::string whole = WholeMessage(failing.string());
#endif
  ASSERT_NE(whole.find(escaped), std::string::npos) << whole;
  EXPECT_EQ(failed.message, whole);
}

// Told: what a call of an _ex variant told: its status, its outcome's reason and
// system error, and its report.
struct Told {
  int status, reason;
  long systemError;
  std::string message;
  bool operator==(const Told&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Told& told) {
  return out << told.status << " reason " << told.reason << " system error " << told.systemError
             << " '" << told.message << "'";
}

// NewOutcome: an outcome of junk bytes but its size.
objdigest_outcome NewOutcome(std::size_t size = sizeof(objdigest_outcome)) {
  objdigest_outcome outcome;
  std::memset(&outcome, kJunk, sizeof outcome);
  outcome.size = size;
  return outcome;
}

// ToldByFile: objdigest_digest_file_ex's outcome for the path (a NULL fields of size 1
// when `invalid`); today's objdigest_digest_file gives the same status, result and
// report, and the C++ face the same reason and system error.
Told ToldByFile(std::string_view fields, const std::string& path, bool invalid = false) {
  const char* const given = invalid ? nullptr : fields.data();
  std::array<char, OBJDIGEST_RESULT_SIZE> result, plainResult;
  std::array<char, 1024> message, plainMessage;
  result.fill(kJunk);
  message.fill(kJunk);
  plainResult.fill(kJunk);
  plainMessage.fill(kJunk);
  std::size_t length = 0, plainLength = 0;
  objdigest_outcome outcome = NewOutcome();
  const int status =
      objdigest_digest_file_ex(given, fields.size(), path.c_str(), result.data(), message.data(),
                               message.size(), &length, &outcome);
  EXPECT_EQ(outcome.status, status);
  EXPECT_EQ(objdigest_digest_file(given, fields.size(), path.c_str(), plainResult.data(),
                                  plainMessage.data(), plainMessage.size(), &plainLength),
            status);
  EXPECT_EQ(plainResult, result);
  EXPECT_EQ(plainMessage, message);
  EXPECT_EQ(plainLength, length);
  // The C++ face on Windows takes a wide path, which no UTF-8 check refuses.
  if (!invalid && outcome.reason != OBJDIGEST_REASON_PATH_NOT_UTF8) {
    const objdigest::Digests digests = objdigest::DigestFile(fields, fs::path(path));
    EXPECT_EQ(static_cast<int>(digests.status), status);
    EXPECT_EQ(digests.reason, outcome.reason);
    EXPECT_EQ(digests.systemError, outcome.system_error);
  }
  return {status, outcome.reason, outcome.system_error, message.data()};
}

// Each kind of outcome that a call in this process can meet, through the C calls and
// the C++ face: its reason and the system's error number, beside the report.
TEST_F(Library, TellsTheReasonAndTheSystemErrorOfEachOutcome) {
  WriteFileBytes(Path("kib.bin"), std::string(1024, 'k'));
  WriteFileBytes(Path("abc"), "found by ab*, which itself names nothing");
  struct Case {
    const char* name;
    std::string path;
    bool invalid;
    Told told;
  };
#if defined(_WIN32)
  constexpr long kNoSuchName = ERROR_INVALID_NAME;
#else
  constexpr long kNoSuchName = ENOENT;
#endif
  std::vector<Case> cases = {
      {"written", Path("kib.bin"), false, {OBJDIGEST_WRITTEN, OBJDIGEST_REASON_NONE, 0, ""}},
      {"quiet", Path("missing.bin"), false, {OBJDIGEST_QUIET, OBJDIGEST_REASON_NONE, 0, ""}},
      {"invalid argument", Path("kib.bin"), true,
       {OBJDIGEST_FAILED, OBJDIGEST_REASON_INVALID_ARGUMENT, 0, "invalid argument"}},
      {"cannot open", Path("ab*"), false,
       {OBJDIGEST_FAILED, OBJDIGEST_REASON_CANNOT_OPEN, kNoSuchName,
        "cannot open " + Quoted(Path("ab*")) + ": " +
#if defined(_WIN32)
            "Invalid argument"}},
#else
            "No such file or directory"}},
#endif
  };
#if defined(_WIN32)
  cases.push_back({"a path that is not UTF-8", Path("x") + "\xFF.bin", false,
                   {OBJDIGEST_FAILED, OBJDIGEST_REASON_PATH_NOT_UTF8, 0,
                    "invalid argument: the path is not UTF-8"}});
#else
  WriteFileBytes(Path("ab"), "an ordinary file that a* matches");
  ASSERT_EQ(::mkfifo(Path("a*").c_str(), 0600), 0);
  cases.push_back({"not an ordinary file", Path("a*"), false,
                   {OBJDIGEST_FAILED, OBJDIGEST_REASON_NOT_ORDINARY_FILE, 0,
                    "cannot read " + Quoted(Path("a*")) + ": not an ordinary file"}});
  // The process's own memory at address 0, which no read reaches.
  cases.push_back({"cannot read", "/proc/self/mem", false,
                   {OBJDIGEST_FAILED, OBJDIGEST_REASON_CANNOT_READ, EIO,
                    "cannot read '/proc/self/mem': Input/output error"}});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToldByFile("F", c.path, c.invalid), c.told);
  }
}

// The outcome's size: a larger structure's members past this header's stay as they
// were; the first release's size is enough; a smaller one is an invalid argument and
// nothing of the outcome is written, by each _ex call.
TEST(LibraryOutcome, WritesOnlyWhatItsSizeHolds) {
  // Room past the structure, as a later header's larger one would have.
  struct Larger {
    objdigest_outcome outcome;
    std::array<char, 16> later;
  };
  objdigest_hasher hasher;
  ASSERT_EQ(objdigest_hasher_init(&hasher), OBJDIGEST_WRITTEN);
  // Call i of the three _ex calls, on arguments that give statuses[i].
  const auto call = [&](std::size_t i, objdigest_outcome* outcome, char* result) {
    std::array<char, 64> message{};
    switch (i) {
      case 0:
        return objdigest_digest_file_ex("", 0, "x", result, message.data(), message.size(),
                                        nullptr, outcome);
      case 1:
        return objdigest_digest_bytes_ex("F", 1, "data", 4, result, message.data(),
                                         message.size(), nullptr, outcome);
      default:
        return objdigest_hasher_finish_ex(&hasher, "F", 1, result, message.data(),
                                          message.size(), nullptr, outcome);
    }
  };
  const std::array<int, 3> statuses{OBJDIGEST_QUIET, OBJDIGEST_WRITTEN, OBJDIGEST_WRITTEN};
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    SCOPED_TRACE(i);
    std::array<char, OBJDIGEST_RESULT_SIZE> result;
    Larger larger;
    std::memset(&larger, kJunk, sizeof larger);
    larger.outcome.size = sizeof larger;
    EXPECT_EQ(call(i, &larger.outcome, result.data()), statuses[i]);
    EXPECT_EQ(larger.outcome.status, statuses[i]);
    EXPECT_EQ(larger.outcome.reason, OBJDIGEST_REASON_NONE);
    EXPECT_EQ(larger.outcome.system_error, 0);
    std::array<char, 16> junk;
    junk.fill(kJunk);
    EXPECT_EQ(larger.later, junk) << "written past the outcome's members";

    // The first release's members alone: the bytes after them (padding, where the
    // structure has some) stay as they were.
    objdigest_outcome first = NewOutcome(OBJDIGEST_OUTCOME_MIN_SIZE);
    EXPECT_EQ(call(i, &first, result.data()), statuses[i]);
    EXPECT_EQ(first.reason, OBJDIGEST_REASON_NONE);
    EXPECT_EQ(first.system_error, 0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&first);
    for (std::size_t at = OBJDIGEST_OUTCOME_MIN_SIZE; at < sizeof first; ++at) {
      EXPECT_EQ(bytes[at], static_cast<unsigned char>(kJunk)) << at;
    }

    for (const std::size_t size : {std::size_t{0}, sizeof(std::size_t),
                                   std::size_t{OBJDIGEST_OUTCOME_MIN_SIZE - 1}}) {
      SCOPED_TRACE(size);
      objdigest_outcome small = NewOutcome(size);
      const objdigest_outcome before = small;
      result.fill(kJunk);
      EXPECT_EQ(call(i, &small, result.data()), OBJDIGEST_FAILED);
      std::array<char, 64> message{};
      EXPECT_EQ(objdigest_digest_bytes_ex("F", 1, "data", 4, result.data(), message.data(),
                                          message.size(), nullptr, &small),
                OBJDIGEST_FAILED);
      EXPECT_EQ(std::string(message.data()), "invalid argument");
      EXPECT_EQ(std::string(result.data()), "");
      EXPECT_EQ(std::memcmp(&small, &before, sizeof small), 0) << "an outcome too small written";
    }
  }
  // The hasher's refusals and the bytes' invalid arguments tell their reason too.
  objdigest_outcome outcome = NewOutcome();
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  EXPECT_EQ(objdigest_hasher_finish_ex(nullptr, "F", 1, result.data(), nullptr, 0, nullptr,
                                       &outcome),
            OBJDIGEST_FAILED);
  EXPECT_EQ(outcome.reason, OBJDIGEST_REASON_INVALID_ARGUMENT);
  EXPECT_EQ(outcome.system_error, 0);
  outcome = NewOutcome();
  EXPECT_EQ(objdigest_digest_bytes_ex("F", 1, nullptr, 1, result.data(), nullptr, 0, nullptr,
                                      &outcome),
            OBJDIGEST_FAILED);
  EXPECT_EQ(outcome.status, OBJDIGEST_FAILED);
  EXPECT_EQ(outcome.reason, OBJDIGEST_REASON_INVALID_ARGUMENT);
  // The C++ face's hasher and bytes: none and 0 but on failure.
  const objdigest::Digests bytes = objdigest::DigestBytes("F", "data");
  EXPECT_EQ(bytes.reason, OBJDIGEST_REASON_NONE);
  EXPECT_EQ(bytes.systemError, 0);
  const objdigest::Digests refused = objdigest::Hasher().Update(nullptr, 1).Finish("F");
  EXPECT_EQ(refused.status, objdigest::Status::kFailed);
  EXPECT_EQ(refused.reason, OBJDIGEST_REASON_INVALID_ARGUMENT);
  EXPECT_EQ(objdigest::Hasher().Update("data").Finish("").reason, OBJDIGEST_REASON_NONE);
}

#if !defined(_WIN32)
// The failures that only a file that changes under the reader shows, run by
// injected.sh under strace, which makes the data file's reads misbehave: the file at
// $OBJDIGEST_INJECTED_FILE, read through the C call and the C++ face in turn.
// DISABLED_ keeps them out of a run without strace.
TEST(LibraryInjected, DISABLED_AFileThatBecameShorter) {
  // Each call's second read of the file gives nothing, as at its end.
  const char* const path = std::getenv("OBJDIGEST_INJECTED_FILE");
  ASSERT_NE(path, nullptr);
  const Told told = ToldByFile("F", path);
  EXPECT_EQ(told, (Told{OBJDIGEST_FAILED, OBJDIGEST_REASON_BECAME_SHORTER, 0,
                        "cannot read " + Quoted(path) + ": the file became shorter"}));
}

TEST(LibraryInjected, DISABLED_AFileThatChangedWhileItWasRead) {
  // Each call's first read of the file is held back for 300 ms, while its time is set
  // anew after 100 ms; ToldByFile makes three calls.
  const char* const path = std::getenv("OBJDIGEST_INJECTED_FILE");
  ASSERT_NE(path, nullptr);
  std::atomic<bool> done{false};
  std::thread toucher([&] {
    for (int second = 1000; !done; ++second) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const struct timespec times[2] = {{second, 0}, {second, 0}};
      ::utimensat(AT_FDCWD, path, times, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  const Told told = ToldByFile("F", path);
  done = true;
  toucher.join();
  EXPECT_EQ(told, (Told{OBJDIGEST_FAILED, OBJDIGEST_REASON_CHANGED_WHILE_READ, 0,
                        "cannot read " + Quoted(path) + ": the file changed while it was read"}));
}
#endif

#if defined(_WIN32)
// The wide variant: a path outside any code page gives what its UTF-8 form gives, and
// its report, in UTF-16, is cut only between characters.
TEST_F(Library, WidePathsAndReports) {
  const std::wstring name = L"\x0416\x4E2D\xD83D\xDE00";  // Ж, 中 and an emoji
  const fs::path directory = dir_ / name;
  fs::create_directory(directory);
  WriteFileBytes(directory / L"data.bin", "wide");
  WriteFileBytes(directory / L"abc", "x");
  const std::string utf8 = Utf8Path("\xD0\x96\xE4\xB8\xAD\xF0\x9F\x98\x80");
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  const std::wstring data = (directory / L"data.bin").wstring();
  ASSERT_EQ(objdigest_digest_file_w("F", 1, data.c_str(), result.data(), nullptr, 0, nullptr),
            OBJDIGEST_WRITTEN);
  EXPECT_EQ(std::string(result.data()), ExpectedResult("F", BytesOf("wide")));
  EXPECT_EQ(DigestFile("F", utf8 + "\\data.bin").result, std::string(result.data()));

  const std::wstring failing = (directory / L"ab*").wstring();
  std::size_t length = 0;
  std::vector<wchar_t> whole(1024);
  ASSERT_EQ(objdigest_digest_file_w("F", 1, failing.c_str(), result.data(), whole.data(),
                                    whole.size(), &length),
            OBJDIGEST_FAILED);
  const std::wstring report(whole.data());
  ASSERT_EQ(report.size(), length);
  const std::size_t emoji = report.find(L"\xD83D\xDE00");
  ASSERT_NE(emoji, std::wstring::npos) << "the report names the path as it is";
  for (std::size_t size = 1; size <= report.size() + 1; ++size) {
    SCOPED_TRACE(size);
    std::vector<wchar_t> message(size, L'Z');
    objdigest_digest_file_w("F", 1, failing.c_str(), result.data(), message.data(), size, &length);
    const std::size_t expected =
        std::min(size - 1, report.size()) == emoji + 1 ? emoji : std::min(size - 1, report.size());
    EXPECT_EQ(std::wstring(message.data()), report.substr(0, expected));
  }
}
#endif

}  // namespace
