// SPDX-License-Identifier: MIT
// The library's call against the program's whole run, side by side: for each data
// file, batches in which the two take turns, a run of the program (started and
// waited for, as a caller starts it) and a call of objdigest_digest_file on the same
// pieces. Prints, per file, the minimum, median and maximum over the batches of the
// call's cost over the run's: in CPU time (the call's against the run's own user and
// system time, as wait4 reports it) and in elapsed time (the call against starting,
// running and waiting for the program).
// usage: objdigest_library_call PROGRAM FIELDS RESULT-FILE DATA-FILE...

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objdigest.h"

extern char** environ;

namespace {

constexpr int kBatches = 7;
constexpr int kRunsPerBatch = 60;

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Cost: CPU and elapsed seconds.
struct Cost {
  double cpu = 0, elapsed = 0;
};

Cost RunProgram(char* const* arguments) {
  const double start = Seconds(CLOCK_MONOTONIC);
  pid_t pid = 0;
  if (posix_spawn(&pid, arguments[0], nullptr, nullptr, arguments, environ) != 0) {
    std::perror("posix_spawn");
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the program failed\n");
    std::exit(2);
  }
  return {Seconds(usage.ru_utime) + Seconds(usage.ru_stime), Seconds(CLOCK_MONOTONIC) - start};
}

Cost CallLibrary(const std::string& fields, const char* data) {
  char result[OBJDIGEST_RESULT_SIZE];
  char message[512];
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID), start = Seconds(CLOCK_MONOTONIC);
  if (objdigest_digest_file(fields.data(), fields.size(), data, result, message, sizeof message,
                            nullptr) != OBJDIGEST_WRITTEN) {
    std::fprintf(stderr, "the call failed: %s\n", message);
    std::exit(2);
  }
  return {Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu, Seconds(CLOCK_MONOTONIC) - start};
}

void Show(const char* figure, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::printf("%-62s %7.4fx %7.4fx %7.4fx\n", figure, values.front(), values[values.size() / 2],
              values.back());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s PROGRAM FIELDS RESULT-FILE DATA-FILE...\n", argv[0]);
    return 2;
  }
  const std::string fields = argv[2];
  for (int d = 4; d < argc; ++d) {
    char* arguments[] = {argv[1], argv[2], argv[d], argv[3], nullptr};
    RunProgram(arguments);
    CallLibrary(fields, argv[d]);
    std::vector<double> cpu, elapsed;
    for (int b = 0; b < kBatches; ++b) {
      Cost run, call;
      for (int r = 0; r < kRunsPerBatch; ++r) {
        const Cost one = RunProgram(arguments), other = CallLibrary(fields, argv[d]);
        run.cpu += one.cpu;
        run.elapsed += one.elapsed;
        call.cpu += other.cpu;
        call.elapsed += other.elapsed;
      }
      cpu.push_back(call.cpu / run.cpu);
      elapsed.push_back(call.elapsed / run.elapsed);
    }
    struct stat status {};
    stat(argv[d], &status);
    const std::string size = std::to_string(status.st_size) + " B data file";
    Show(("library call against the whole run, CPU, " + size).c_str(), cpu);
    Show(("library call against the whole run, elapsed, " + size).c_str(), elapsed);
  }
  return 0;
}
