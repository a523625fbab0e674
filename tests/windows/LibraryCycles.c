/* SPDX-License-Identifier: MIT */
/* objdigest.dll as a plug-in host uses it: loaded with LoadLibraryW, called through
   GetProcAddress and freed with FreeLibrary, over and over in one process. A cycle
   must cost the process nothing that stays: after the first 100 cycles, whose costs
   are the first load's, the next free TLS index (what TlsAlloc would give the host)
   stays the same and the process's private bytes grow by at most kPrivateSlack,
   checked every 100 cycles up to the last.

   Each cycle digests a file and bytes in memory; with "failing", it also asks for a
   data path that the search finds but that cannot be opened, so that the call fails
   with an exception thrown and caught inside the DLL.

   usage: objdigest_library_cycles PATH-OF-objdigest.dll succeeding|failing CYCLES */

#define WIN32_LEAN_AND_MEAN
#define PSAPI_VERSION 2
#include <windows.h>

#include <objdigest.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ReferenceLines.h"

/* The private bytes that the host may gain after the first 100 cycles, whatever their
   number: the heap's and the loader's bookkeeping may keep a few pages. A DLL whose
   unload leaves its runtime's memory behind gains 4 KiB a cycle or more (under wine 8,
   about 19 KiB on 32-bit Windows and 67 KiB on 64-bit), beyond this within 16 cycles. */
static const long kPrivateSlack = 64; /* KiB */
static const int kSettling = 100;

static int passed = 0, failed = 0;

static void Expect(int ok, const char *what, const char *detail) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAILED: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
  }
}

/* The TLS index that the host's next TlsAlloc takes: the lowest free one. */
static DWORD NextTlsIndex(void) {
  const DWORD index = TlsAlloc();
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
  return index;
}

/* The process's private bytes: its commit charge, which Windows gives as PagefileUsage
   (and again as PROCESS_MEMORY_COUNTERS_EX's PrivateUsage, which wine leaves out). */
static SIZE_T PrivateBytes(void) {
  PROCESS_MEMORY_COUNTERS counters;
  memset(&counters, 0, sizeof counters);
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PagefileUsage;
}

/* GetProcAddress's answer converts to a function type through void (*)(void). */
typedef void (*AnyFunction)(void);

/* Grown: the private bytes gained since `before`, in KiB (below 0 for bytes given back). */
static long Grown(SIZE_T before) {
  return (long)(((long long)PrivateBytes() - (long long)before) / 1024);
}

/* Cycle: one load, the calls, one free, held to what each call must give. */
static void Cycle(const wchar_t *dll, int failing, const char *expected, int number) {
  static const char data[] = "0123456789abcdef";
  char result[OBJDIGEST_RESULT_SIZE], message[256], what[64];
  const char *fault = NULL;
  objdigest_digest_file_fn digestFile;
  objdigest_digest_bytes_fn digestBytes;
  const HMODULE module = LoadLibraryW(dll);
  snprintf(what, sizeof what, "cycle %d", number);
  if (module == NULL) {
    Expect(0, what, "LoadLibraryW failed");
    return;
  }
  digestFile =
      (objdigest_digest_file_fn)(AnyFunction)GetProcAddress(module, "objdigest_digest_file");
  digestBytes =
      (objdigest_digest_bytes_fn)(AnyFunction)GetProcAddress(module, "objdigest_digest_bytes");
  if (digestFile == NULL || digestBytes == NULL) {
    fault = "GetProcAddress failed";
  } else if (digestFile("f", 1, "data.bin", result, message, sizeof message, NULL) !=
                 OBJDIGEST_WRITTEN ||
             strcmp(result, expected) != 0) {
    fault = "the file's result";
  } else if (digestBytes("f", 1, data, sizeof data - 1, result, message, sizeof message, NULL) !=
                 OBJDIGEST_WRITTEN ||
             strcmp(result, expected) != 0) {
    fault = "the bytes' result";
  } else if (failing && (digestFile("f", 1, "dat*.bin", result, message, sizeof message, NULL) !=
                             OBJDIGEST_FAILED ||
                         strcmp(message, "cannot open 'dat*.bin': Invalid argument") != 0)) {
    fault = "the failing call's status and report";
  }
  FreeLibrary(module);
  Expect(fault == NULL, what, fault);
}

int main(int argc, char **argv) {
  static const char data[] = "0123456789abcdef";
  char expected[61], detail[160];
  wchar_t name[64], *dll;
  int attempt, failing, cycles, number;
  DWORD tlsIndex = 0, size;
  SIZE_T privateBytes = 0;
  HANDLE file;
  size_t i, units;

  if (argc != 4 || (strcmp(argv[2], "succeeding") != 0 && strcmp(argv[2], "failing") != 0) ||
      atoi(argv[3]) <= kSettling) {
    printf(
        "usage: objdigest_library_cycles PATH-OF-objdigest.dll succeeding|failing CYCLES "
        "(above %d)\n",
        kSettling);
    return 2;
  }
  failing = strcmp(argv[2], "failing") == 0;
  cycles = atoi(argv[3]);
  units = strlen(argv[1]) + 1;
  dll = calloc(units, sizeof *dll);
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, dll, (int)units);
  for (i = 0; dll[i]; ++i) dll[i] = dll[i] == L'/' ? L'\\' : dll[i];
  for (attempt = 0;; ++attempt) {
    swprintf(name, sizeof name / sizeof *name, L"library-cycles-%d", attempt);
    if (CreateDirectoryW(name, NULL) && SetCurrentDirectoryW(name)) break;
    if (attempt == 10000) {
      printf("cannot make a working directory\n");
      return 2;
    }
  }
  file =
      CreateFileW(L"data.bin", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  Expect(file != INVALID_HANDLE_VALUE && WriteFile(file, data, sizeof data - 1, &size, NULL) &&
             size == sizeof data - 1,
         "the data file", NULL);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  reference_lines("f", 1, data, sizeof data - 1, expected);

  for (number = 1; number <= cycles && failed == 0; ++number) {
    Cycle(dll, failing, expected, number);
    if (number == kSettling) {
      tlsIndex = NextTlsIndex();
      privateBytes = PrivateBytes();
      Expect(tlsIndex != TLS_OUT_OF_INDEXES && privateBytes > 0, "the measures after the first",
             NULL);
    } else if (number > kSettling && number % 100 == 0) {
      const DWORD nowIndex = NextTlsIndex();
      const long grown = Grown(privateBytes);
      snprintf(detail, sizeof detail, "after %d cycles, TLS index %lu (%lu after %d)", number,
               (unsigned long)nowIndex, (unsigned long)tlsIndex, kSettling);
      Expect(nowIndex == tlsIndex, "the next free TLS index", detail);
      snprintf(detail, sizeof detail, "after %d cycles, %ld KiB more than after %d", number, grown,
               kSettling);
      Expect(grown <= kPrivateSlack, "the private bytes", detail);
    }
  }
  Expect(GetModuleHandleW(L"objdigest.dll") != NULL, "objdigest.dll loaded after its FreeLibrary",
         NULL);
  printf("library cycles %s: %d cycles, the private bytes %+ld KiB after the first %d\n", argv[2],
         number - 1, Grown(privateBytes), kSettling);
  printf("library cycles %s: %d passed, %d failed\n", argv[2], passed, failed);
  free(dll);
  return failed == 0 ? 0 : 1;
}
