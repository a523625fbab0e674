/* SPDX-License-Identifier: MIT */
/* The cheapest process that does a descriptor job's input and output: it reads the
   data file whole and writes 60 bytes to the result file, computing nothing. The
   benchmarks build it static, and hold objdigest's whole-run cost against it.
   usage: floor FIELDS DATA-FILE RESULT-FILE */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 4) return 1;
  const int in = open(argv[2], O_RDONLY);
  struct stat status;
  if (in < 0 || fstat(in, &status) != 0) return 2;
  char* content = malloc((size_t)status.st_size + 1);
  if (content == NULL) return 2;
  for (off_t done = 0; done < status.st_size;) {
    const ssize_t got = read(in, content + done, (size_t)(status.st_size - done));
    if (got <= 0) return 2;
    done += got;
  }
  close(in);
  static const char kResult[60] =
      "AAAAAAAAAAAAAAAAAAAAAAAAAAA=\r\nAAAAAAAAAAAAAAAAAAAAAAAAAAA=\r\n";
  const int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0 || write(out, kResult, sizeof kResult) != (ssize_t)sizeof kResult) return 2;
  free(content);
  return close(out) == 0 ? 0 : 2;
}
