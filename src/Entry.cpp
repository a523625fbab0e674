// The process entry: runs Main on the process command line and turns its outcome
// into the exit status, and a failure that escapes it into one line on standard error.

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "Module1.h"
#include "Platform.h"

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitQuiet = 1;
constexpr int kExitFailure = 2;

void ReportFailure(const std::string& what) {
  const std::string line = "objdigest: " + what + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  try {
    return Main(ArgumentText(argc, argv)) ? kExitWritten : kExitQuiet;
  } catch (const std::bad_alloc&) {
    ReportFailure("out of memory");
  } catch (const std::exception& failure) {
    ReportFailure(failure.what());
  } catch (...) {
    ReportFailure("unknown failure");
  }
  return kExitFailure;
}
