/* Prints the two digest values of a descriptor through objdigest's library.
   usage: digest FIELDS DATA-FILE
   On Windows it reads the wide command line (wmain; mingw-w64 builds it with
   -municode), so that a path holding any character reaches the _w function whole,
   and passes the field in the ANSI code page, as objdigest.exe hashes it. */
#include <objdigest.h>
#include <stdio.h>
#include <string.h>
#ifdef _WIN32
#include <stdlib.h>
#include <windows.h>
#endif

/* Finish: prints the outcome of a call and gives objdigest's exit status for it. */
static int Finish(int status, const char *result) {
  switch (status) {
    case OBJDIGEST_WRITTEN:
      /* Two lines of 28 characters, each ended by CR LF. */
      printf("SHA1D=\"%.28s\"\nchecksum=\"%.28s\"\n", result, result + 30);
      return 0;
    case OBJDIGEST_QUIET:
      fputs("no digest: a usable field text and an existing data file are needed\n", stderr);
      return 1;
    default:
      return 2;
  }
}

#ifdef _WIN32
int wmain(int argc, wchar_t **argv) {
  char result[OBJDIGEST_RESULT_SIZE];
  wchar_t message[1024];
  char *fields;
  int size, status;
  if (argc != 3) return 2;
  size = WideCharToMultiByte(CP_ACP, 0, argv[1], -1, NULL, 0, NULL, NULL);
  fields = size > 0 ? malloc((size_t)size) : NULL;
  if (fields == NULL) return 2;
  WideCharToMultiByte(CP_ACP, 0, argv[1], -1, fields, size, NULL, NULL);
  status = objdigest_digest_file_w(fields, strlen(fields), argv[2], result, message,
                                   sizeof message / sizeof *message, NULL);
  free(fields);
  if (status == OBJDIGEST_FAILED) fwprintf(stderr, L"objdigest: %ls\n", message);
  return Finish(status, result);
}
#else
int main(int argc, char **argv) {
  char result[OBJDIGEST_RESULT_SIZE];
  char message[1024];
  int status;
  if (argc != 3) return 2;
  status = objdigest_digest_file(argv[1], strlen(argv[1]), argv[2], result, message,
                                 sizeof message, NULL);
  if (status == OBJDIGEST_FAILED) fprintf(stderr, "objdigest: %s\n", message);
  return Finish(status, result);
}
#endif
