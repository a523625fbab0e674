// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Module2.h"
#include "Platform.h"
#include "TestSupport.h"

using namespace objdigest;

namespace {

namespace fs = std::filesystem;

// The first element of argv is the program's name and must be left out, so the empty case passes a
// count of 1 and expects no arguments. The last case shows that empty strings, blanks and
// quotation marks come through unsplit.
TEST(CommandLineArguments, AreTheArgumentsExactlyAsPassed) {
  const std::vector<std::vector<std::string>> kCases{
      {}, {"a"}, {"a", "b", "c"}, {"F\" ", "d", "o"}, {"", "x y", "q\"r", "\" \""}};
  for (const std::vector<std::string>& arguments : kCases) {
    std::vector<char*> argv = {const_cast<char*>("objdigest")};
    // The pointers refer to the strings in kCases, which outlive the call, so nothing is copied
    // here.
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    EXPECT_EQ(CommandLineArguments(static_cast<int>(argv.size()), argv.data()), arguments);
  }
}

// A directory holding each kind of entry that a directory search meets.
class FileExistsTest : public ::testing::Test {
 protected:
  // The target "missing" is never created, which makes "dangling" a link to nothing. A failed
  // mkfifo is a fatal failure in SetUp, so the test body does not run against an incomplete
  // directory.
  void SetUp() override {
    dir_ = testsupport::FreshDirectory();
    testsupport::WriteFileBytes(dir_ / "alpha.bin", "a");
    testsupport::WriteFileBytes(dir_ / "[ab]x", "b");
    testsupport::WriteFileBytes(dir_ / ".hidden", "");
    fs::create_directory(dir_ / "gamma.dir");
    fs::create_directory(dir_ / "only-dirs");
    fs::create_directory(dir_ / "only-dirs" / "sub");
    ASSERT_EQ(::mkfifo((dir_ / "delta.fifo").c_str(), 0600), 0);
    fs::create_symlink(dir_ / "alpha.bin", dir_ / "link-to-file");
    fs::create_symlink(dir_ / "gamma.dir", dir_ / "link-to-dir");
    fs::create_symlink(dir_ / "missing", dir_ / "dangling");
  }
  // remove_all deletes symbolic links themselves and does not follow them, so the order of links
  // and targets does not matter.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// A link counts as what it leads to. Square brackets are literal: as a glob set, [ab]x would match
// ax or bx but not the file of that name. A pattern must cover the whole name, so a?pha misses
// alpha.bin, while a star may stand for nothing, as in *alpha.bin*.
TEST_F(FileExistsTest, FindsOrdinaryFilesOnlyWithWildcardsInTheLastComponent) {
  struct Case {
    std::string path;
    bool found;
  };
  // Keep the 25 in step with the list: with a case removed, the array would fill up with an empty
  // path expected false, which passes unnoticed. The last name is longer than Linux file systems
  // allow and must give false, not an exception.
  const std::array<Case, 25> kCases{{{"alpha.bin", true},
                                     {"gamma.dir", false},
                                     {"delta.fifo", false},
                                     {"missing", false},
                                     {"link-to-file", true},
                                     {"link-to-dir", false},
                                     {"dangling", false},
                                     {".hidden", true},
                                     {"alp*", true},
                                     {"*.bin", true},
                                     {"a?pha.bin", true},
                                     {"a?pha", false},
                                     {"*", true},
                                     {"gam*", false},
                                     {"del*", false},
                                     {"[ab]x", true},
                                     {"[ab]*", true},
                                     {"[a]x", false},
                                     {"only-dirs/*", false},
                                     {"nowhere/*", false},
                                     {"alpha.bin/x", false},
                                     {"", false},
                                     {"*alpha.bin*", true},
                                     {"alpha.bin?", false},
                                     {std::string(5000, 'x'), false}}};
  for (const Case& c : kCases) {
    // The empty path is passed as it is, because joining it to dir_ would ask about the directory
    // instead.
    const std::string path = c.path.empty() ? "" : (dir_ / c.path).string();
    EXPECT_EQ(FileExists(path), c.found) << c.path.substr(0, 40);
  }
  EXPECT_FALSE(FileExists("/dev/null"));
  EXPECT_FALSE(FileExists("/"));
}

// The search must look past matching entries that are not ordinary files, however
// many come first in the directory's order.
TEST_F(FileExistsTest, KeepsLookingPastEntriesThatAreNotOrdinaryFiles) {
  const fs::path many = dir_ / "many";
  fs::create_directory(many);
  // With directories alone the pattern must find nothing; one ordinary file added afterwards must
  // turn the same pattern true, wherever the file system lists it among the 300.
  for (int i = 0; i < 300; ++i)
    fs::create_directory(many / std::string("m").append(std::to_string(i)));
  EXPECT_FALSE(FileExists((many / "m*").string()));
  testsupport::WriteFileBytes(many / "m-last", "x");
  EXPECT_TRUE(FileExists((many / "m*").string()));
  EXPECT_TRUE(FileExists((many / "*last").string()));
}

TEST_F(FileExistsTest, AQuestionMarkStandsForOneUtf8Character) {
  testsupport::WriteFileBytes(dir_ / "caf\xC3\xA9", "e");
  EXPECT_TRUE(FileExists((dir_ / "caf?").string()));
  EXPECT_FALSE(FileExists((dir_ / "caf??").string()));
  EXPECT_TRUE(FileExists((dir_ / "c?f?").string()));
}

TEST_F(FileExistsTest, RelativePatternsSearchTheWorkingDirectory) {
  const fs::path before = fs::current_path();
  // The working directory belongs to the whole process, so it is put back before TearDown deletes
  // dir_. The checks between are EXPECTs, which let the test go on to that line after a failure.
  fs::current_path(dir_);
  EXPECT_TRUE(FileExists("alpha.*"));
  EXPECT_FALSE(FileExists("gamma.*"));
  fs::current_path(before);
}

// The data file is read in blocking mode: O_NONBLOCK, which the open needs so that a
// FIFO or a device in the path's place cannot make it wait, is off again before the
// first read, since a FUSE or network file system may honour it on an ordinary file.
// The flags are those of the descriptor that /proc/self/fd shows open on the file
// while its content is being taken.
TEST(ReadOrdinaryFile, ReadsTheFileInBlockingMode) {
  const fs::path dir = testsupport::FreshDirectory();
  // The links in /proc/self/fd show resolved paths, so a directory reached through a symbolic link
  // would never compare equal without canonical. It is applied to the directory because the file
  // does not exist yet.
  const fs::path data = fs::canonical(dir) / "data.bin";
  testsupport::WriteFileBytes(data, "data");
  std::vector<int> flags;
  ReadOrdinaryFile(data.string(), [&](const std::uint8_t*, std::size_t) {
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      // The overload with an error code gives an empty path instead of throwing when an entry
      // cannot be read, and an empty path never equals data.
      if (fs::read_symlink(entry.path(), error) == data) {
        flags.push_back(::fcntl(std::stoi(entry.path().filename().string()), F_GETFL));
      }
    }
  });
  // Removed before the ASSERTs, since a failing one leaves the test at once.
  fs::remove_all(dir);
  ASSERT_EQ(flags.size(), 1u) << "one descriptor open on the data file while it is read";
  // fcntl gives -1 on failure, which has every bit set and would look like O_NONBLOCK in the next
  // check.
  ASSERT_GE(flags[0], 0);
  EXPECT_EQ(flags[0] & O_NONBLOCK, 0);
  // The access mode is a field, not a single flag, and O_RDONLY is 0 on Linux, so it can only be
  // told by masking and comparing.
  EXPECT_EQ(flags[0] & O_ACCMODE, O_RDONLY);
}

}  // namespace
