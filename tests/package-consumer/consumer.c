/* SPDX-License-Identifier: MIT */
/* A program built against the installed library: prints the result for FIELDS and
   DATA-FILE, as objdigest writes it to its result file.
   usage: consumer FIELDS DATA-FILE */
#include <objdigest.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
  char result[OBJDIGEST_RESULT_SIZE], message[256];
  int status;
  if (argc != 3) return 2;
  if (objdigest_version_number() != OBJDIGEST_VERSION_NUMBER) {
    fprintf(stderr, "header %d, library %lu\n", OBJDIGEST_VERSION_NUMBER,
            objdigest_version_number());
    return 2;
  }
  status = objdigest_digest_file(argv[1], strlen(argv[1]), argv[2], result, message,
                                 sizeof message, NULL);
  if (status != OBJDIGEST_WRITTEN) {
    fprintf(stderr, "status %d: %s\n", status, message);
    return status;
  }
  fputs(result, stdout);
  return 0;
}
