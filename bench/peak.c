/* SPDX-License-Identifier: MIT */
/* Starts a command with posix_spawn and prints its peak resident memory, ru_maxrss in
   KiB, as wait4 reports it. A child started by a process reports at least that
   process's own peak (the kernel carries it over the exec), so the benchmarks start
   the tool from this small static program rather than from Python.
   usage: peak COMMAND [ARGUMENT...]   (exits with the command's status) */
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 125;
  pid_t pid;
  if (posix_spawn(&pid, argv[1], NULL, NULL, argv + 1, environ) != 0) return 126;
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return 126;
  printf("%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
