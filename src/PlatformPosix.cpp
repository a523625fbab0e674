// SPDX-License-Identifier: MIT
// The platform services on POSIX systems.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "Failure.h"
#include "Platform.h"
#include "Wildcard.h"
#include "WriteWhole.h"

namespace objdigest {

namespace {

constexpr std::string_view kWildcards = "*?";
// No single read or write asks for more than this; Linux moves at most about 2 GiB
// in one call anyway.
constexpr std::size_t kTransferChunk = std::size_t{1} << 30;

// IsOrdinaryFile: whether path names an ordinary file; a failed lookup answers false,
// but one where the process's own resources ran out is thrown, naming `searched`.
bool IsOrdinaryFile(const std::string& path, const std::string& searched) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode);
  const int error = errno;
  if (IsExhaustion(error)) throw SearchExhausted(error, searched);
  return false;
}

// StatusOf: fstat of an open file; a failure names the path.
struct stat StatusOf(int fd, const std::string& path) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    throw FileFailure(FailureReason::kCannotRead, error, "cannot query the length of", path);
  }
  return status;
}

// SameSizeAndTimes: whether two looks at one open file agree on its size and on its
// modification and change times, to the nanosecond.
bool SameSizeAndTimes(const struct stat& x, const struct stat& y) {
  return x.st_size == y.st_size && x.st_mtim.tv_sec == y.st_mtim.tv_sec &&
         x.st_mtim.tv_nsec == y.st_mtim.tv_nsec && x.st_ctim.tv_sec == y.st_ctim.tv_sec &&
         x.st_ctim.tv_nsec == y.st_ctim.tv_nsec;
}

// OnProcfsOrSysfs: whether the open file lies on Linux's procfs or sysfs, whose files
// report a size that is no promise of their content: one may report 4096 bytes and
// hold 5.
bool OnProcfsOrSysfs(int fd) {
#if defined(__linux__)
  struct statfs system {};
  return ::fstatfs(fd, &system) == 0 &&
         (system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC);
#else
  static_cast<void>(fd);
  return false;
#endif
}

// ClearNonblocking: the open file fd in blocking mode again; a failure is one to
// `action` the file at path, of the kind `reason`.
void ClearNonblocking(int fd, FailureReason reason, std::string_view action,
                      const std::string& path) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    throw FileFailure(reason, error, action, path);
  }
}

// Descriptor: an open file descriptor, closed when it goes out of scope (where a
// close failure no longer matters).
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // release: the descriptor, no longer closed here.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

void PrepareProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void WithoutErrorDialogs(const std::function<void()>& work) { work(); }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool FindOrdinaryFile(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view pattern = std::string_view(path).substr(nameAt);
  if (pattern.find_first_of(kWildcards) == std::string_view::npos) {
    return IsOrdinaryFile(path, path);
  }

  // The directory part is taken literally; only the last component is a pattern.
  const std::string prefix = path.substr(0, nameAt);
  const auto closeDirectory = [](DIR* directory) { ::closedir(directory); };
  const std::unique_ptr<DIR, decltype(closeDirectory)> directory(
      ::opendir(prefix.empty() ? "." : prefix.c_str()), closeDirectory);
  if (!directory) {
    const int error = errno;
    if (IsExhaustion(error)) throw SearchExhausted(error, path);
    return false;
  }
  for (;;) {
    // readdir tells its end from its failure only by errno.
    errno = 0;
    const dirent* entry = ::readdir(directory.get());
    if (entry == nullptr) {
      const int error = errno;
      if (IsExhaustion(error)) throw SearchExhausted(error, path);
      return false;
    }
    if (MatchesWildcard(pattern, entry->d_name) && IsOrdinaryFile(prefix + entry->d_name, path)) {
      return true;
    }
  }
}

void ReadOrdinaryFile(const std::string& path, const FileChunkSink& take) {
  // O_NONBLOCK: opening a FIFO, or a device that waits for a carrier, returns at once.
  // It is cleared right after the open, as on the result file: a FUSE or network file
  // system may honour it on an ordinary file and give EAGAIN midway through the read.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    const int error = errno;
    throw FileFailure(FailureReason::kCannotOpen, error, "cannot open", path);
  }
  ClearNonblocking(file.get(), FailureReason::kCannotRead, "cannot read", path);
  const struct stat before = StatusOf(file.get(), path);
  // Checked on what was opened, not on what the search found, which may since have
  // been replaced.
  if (!S_ISREG(before.st_mode)) {
    throw FileFailure(FailureReason::kNotOrdinaryFile, "cannot read", path, "not an ordinary file");
  }

  const std::unique_ptr<std::uint8_t[]> chunk = NewFileBuffer(kReadChunkBytes, path);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk.get(), kReadChunkBytes);
    if (got < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      throw FileFailure(FailureReason::kCannotRead, error, "cannot read", path);
    }
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    take(chunk.get(), static_cast<std::size_t>(got));
  }

  if (!SameSizeAndTimes(before, StatusOf(file.get(), path))) {
    throw FileFailure(FailureReason::kChangedWhileRead, "cannot read", path,
                      "the file changed while it was read");
  }
  const auto size = static_cast<std::uint64_t>(before.st_size);
  if (total < size && !OnProcfsOrSysfs(file.get())) {
    throw FileFailure(FailureReason::kBecameShorter, "cannot read", path, "the file became shorter");
  }
}

void WriteNewFile(const std::string& path, std::string_view bytes) {
  // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of waiting for
  // one; the flag is cleared before writing, so that a FIFO with a slow reader or a
  // device gets every byte.
  Descriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (file.get() < 0) {
    const int error = errno;
    if (error == ENXIO) {
      throw FileFailure(FailureReason::kOther, "cannot create", path, "the FIFO has no reader");
    }
    throw FileFailure(FailureReason::kOther, error, "cannot create", path);
  }
  ClearNonblocking(file.get(), FailureReason::kOther, "cannot write", path);
  WriteWhole(bytes, kTransferChunk, path, [&](const char* data, std::size_t count) {
    for (;;) {
      const ssize_t put = ::write(file.get(), data, count);
      if (put >= 0) return static_cast<std::size_t>(put);
      const int error = errno;
      if (error != EINTR) throw FileFailure(FailureReason::kOther, error, "cannot write", path);
    }
  });
  // Some file systems report a failed write-back only at the close.
  if (::close(file.release()) != 0) {
    const int error = errno;
    if (error != EINTR) throw FileFailure(FailureReason::kOther, error, "cannot write", path);
  }
}

void WriteStandardError(std::string_view text) noexcept {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t put = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace objdigest
