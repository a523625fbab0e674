/* SPDX-License-Identifier: MIT */
/* A program built against the installed library that calls its incremental digest:
   prints the result for FIELDS and DATA-FILE, the file read in pieces of 7 bytes.
   usage: hasher-consumer FIELDS DATA-FILE */
#include <objdigest.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
  objdigest_hasher hasher;
  char piece[7], result[OBJDIGEST_RESULT_SIZE], message[256];
  size_t size;
  int status;
  FILE *data;
  if (argc != 3 || (data = fopen(argv[2], "rb")) == NULL) return 2;
  status = objdigest_hasher_init(&hasher);
  while (status == OBJDIGEST_WRITTEN && (size = fread(piece, 1, sizeof piece, data)) > 0)
    status = objdigest_hasher_update(&hasher, piece, size);
  if (status == OBJDIGEST_WRITTEN && ferror(data)) status = 2;
  fclose(data);
  if (status == OBJDIGEST_WRITTEN)
    status = objdigest_hasher_finish(&hasher, argv[1], strlen(argv[1]), result, message,
                                     sizeof message, NULL);
  if (status != OBJDIGEST_WRITTEN) {
    fprintf(stderr, "status %d\n", status);
    return status;
  }
  fputs(result, stdout);
  return 0;
}
