// The platform services on POSIX systems.

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <system_error>

#include "Platform.h"

namespace {

constexpr std::string_view kWildcards = "*?";

bool IsOrdinaryFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// MatchesWildcard: as a directory search matches names: '*' stands for any run of
// characters, '?' for any one character, and every other character for itself.
// Greedy with one backtracking point, so the time stays linear in practice.
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

void PrepareProcess() {}

std::string ArgumentText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += '"';
    text += argv[i];
    text += '"';
  }
  return text;
}

bool FindOrdinaryFile(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view pattern = std::string_view(path).substr(nameAt);
  if (pattern.find_first_of(kWildcards) == std::string_view::npos) return IsOrdinaryFile(path);

  // The directory part is taken literally; only the last component is a pattern.
  const std::string prefix = path.substr(0, nameAt);
  const auto closeDirectory = [](DIR* directory) { ::closedir(directory); };
  const std::unique_ptr<DIR, decltype(closeDirectory)> directory(
      ::opendir(prefix.empty() ? "." : prefix.c_str()), closeDirectory);
  if (!directory) return false;
  while (const dirent* entry = ::readdir(directory.get())) {
    if (MatchesWildcard(pattern, entry->d_name) && IsOrdinaryFile(prefix + entry->d_name)) {
      return true;
    }
  }
  return false;
}

std::uint64_t OpenFileLength(std::FILE* file) {
  struct stat status {};
  if (::fstat(::fileno(file), &status) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot query file length");
  }
  return static_cast<std::uint64_t>(status.st_size);
}
