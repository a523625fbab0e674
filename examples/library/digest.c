/* Prints the two digest values of a descriptor through objdigest's library.
   usage: digest FIELDS DATA-FILE */
#include <objdigest.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
  char result[OBJDIGEST_RESULT_SIZE];
  char message[1024];
  if (argc != 3) return 2;
  switch (objdigest_digest_file(argv[1], strlen(argv[1]), argv[2], result, message,
                                sizeof message, NULL)) {
    case OBJDIGEST_WRITTEN:
      /* Two lines of 28 characters, each ended by CR LF. */
      printf("SHA1D=\"%.28s\"\nchecksum=\"%.28s\"\n", result, result + 30);
      return 0;
    case OBJDIGEST_QUIET:
      fputs("no digest: a usable field text and an existing data file are needed\n", stderr);
      return 1;
    default:
      fprintf(stderr, "objdigest: %s\n", message);
      return 2;
  }
}
