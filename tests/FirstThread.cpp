// SPDX-License-Identifier: MIT
// Starts one thread and waits for it. Under a Linux cross target's emulator this runs
// before every other test (tests/emulator-thread.sh): a dynamic loader of one glibc
// build with a libc.so.6 of another hangs in the first pthread_create, and the
// tests' own threads would then hang until their timeouts instead of failing at once.
#include <cstdio>
#include <thread>

int main() {
  bool ran = false;
  std::thread thread([&ran] { ran = true; });
  thread.join();
  if (!ran) return 1;
  std::puts("first thread: started and ended");
  return 0;
}
