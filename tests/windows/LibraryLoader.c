/* SPDX-License-Identifier: MIT */
/* objdigest.dll as a Windows program in C uses it (run under wine on Linux): linked
   through its import library, and loaded with LoadLibraryW and called through
   GetProcAddress by the undecorated names and the header's function-pointer types,
   which are __stdcall on 32-bit Windows. Every case of the table goes through each
   path-taking function both ways, UTF-8 and wide paths, and is held against the
   tests' conventional SHA-1 and base64 and, where a command line can carry it,
   against the result file and report of objdigest.exe itself.

   With "large" after the paths, it digests instead a sparse file of 4 GiB + 5 bytes,
   larger than a 32-bit process's address space, through the import library.

   usage: objdigest_library_loader PATH-OF-objdigest.exe PATH-OF-objdigest.dll [large] */

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winioctl.h>

#include <objdigest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "ReferenceLines.h"

static int passed = 0, failed = 0;

static void Expect(int ok, const char *what, const char *detail) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAILED: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
  }
}

static void ExpectStatus(int status, int expected, const char *what) {
  char detail[64];
  snprintf(detail, sizeof detail, "status %d, not %d", status, expected);
  Expect(status == expected, what, detail);
}

/* The functions of the library, each way in. */
struct Functions {
  const char *how;
  objdigest_digest_file_fn digest_file;
  objdigest_digest_file_w_fn digest_file_w;
  objdigest_digest_bytes_fn digest_bytes;
  objdigest_checksum_line_fn checksum_line;
  objdigest_version_text_fn version_text;
  objdigest_version_number_fn version_number;
  objdigest_hasher_init_fn hasher_init;
  objdigest_hasher_update_fn hasher_update;
  objdigest_hasher_finish_fn hasher_finish;
  objdigest_digest_file_ex_fn digest_file_ex;
  objdigest_digest_file_w_ex_fn digest_file_w_ex;
  objdigest_digest_bytes_ex_fn digest_bytes_ex;
  objdigest_hasher_finish_ex_fn hasher_finish_ex;
};

/* Loaded: GetProcAddress's answer as the function type it is; void (*)(void) is the
   type that converts to every other without a warning. */
typedef void (*AnyFunction)(void);
static AnyFunction Loaded(HMODULE module, const char *name) {
  AnyFunction function = (AnyFunction)GetProcAddress(module, name);
  Expect(function != NULL, "an export by the undecorated name", name);
  return function;
}

static char *Utf8Of(const wchar_t *wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, NULL, 0, NULL, NULL);
  char *text = malloc((size_t)size);
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, size, NULL, NULL);
  return text;
}

static wchar_t *WideOf(UINT codePage, const char *text, size_t size) {
  const int units = MultiByteToWideChar(codePage, 0, text, (int)size, NULL, 0);
  wchar_t *wide = calloc((size_t)units + 1, sizeof *wide);
  MultiByteToWideChar(codePage, 0, text, (int)size, wide, units);
  return wide;
}

/* ReadWhole: a file's bytes (NUL-terminated, the count in *size), or NULL. */
static char *ReadWhole(const wchar_t *path, DWORD *size) {
  const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  char *bytes;
  *size = 0;
  if (file == INVALID_HANDLE_VALUE) return NULL;
  bytes = malloc(GetFileSize(file, NULL) + 1);
  ReadFile(file, bytes, GetFileSize(file, NULL), size, NULL);
  bytes[*size] = '\0';
  CloseHandle(file);
  return bytes;
}

static int WriteWhole(const wchar_t *path, const char *bytes, size_t size) {
  const HANDLE file =
      CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  DWORD put = 0;
  int ok;
  if (file == INVALID_HANDLE_VALUE) return 0;
  ok = WriteFile(file, bytes, (DWORD)size, &put, NULL) && put == size;
  CloseHandle(file);
  return ok;
}

/* An inheritable handle for the program's standard handles. */
static HANDLE Inheritable(const wchar_t *path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, NULL);
}

/* RunProgram: objdigest.exe "FIELDS" "DATA" "result.txt" through CreateProcessW, the
   field as the ANSI code page reads the bytes; its status, and its standard error in
   *report (NUL-terminated). */
static DWORD RunProgram(const wchar_t *exe, const char *fields, size_t fields_size,
                        const wchar_t *data, char **report) {
  wchar_t *wideFields = WideOf(CP_ACP, fields, fields_size);
  const size_t length = wcslen(wideFields) + wcslen(data) + 64;
  wchar_t *line = malloc(length * sizeof *line);
  STARTUPINFOW startup;
  PROCESS_INFORMATION process;
  DWORD status = 0xFFFFFFFF, size;
  HANDLE in = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = Inheritable(L"stdout.log", GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = Inheritable(L"stderr.log", GENERIC_WRITE, CREATE_ALWAYS);
  swprintf(line, length, L"objdigest.exe \"%ls\" \"%ls\" \"result.txt\"", wideFields, data);
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  if (CreateProcessW(exe, line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.hProcess, &status);
    } else {
      TerminateProcess(process.hProcess, 0xFFFFFFFF);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    printf("objdigest.exe could not be started: error %lu\n", GetLastError());
  }
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  *report = ReadWhole(L"stderr.log", &size);
  free(line);
  free(wideFields);
  return status;
}

enum Kind { kFile, kMissing, kDirectory, kWildcard };

struct Case {
  const char *why;
  const char *fields;
  size_t fields_size;
  const wchar_t *data;   /* the data path as the caller names it */
  enum Kind kind;        /* what is made at that path */
  size_t content_size;   /* a file's bytes: the pattern 0, 1, ..., 250, 0, ... */
  int status;
  const char *message;   /* the report without "objdigest: " */
  int by_program;        /* whether a command line can carry the case */
};

#define TEXT_AND_SIZE(text) text, sizeof text - 1

static void CheckMessage(const char *what, int status, const struct Case *c, const char *message,
                         size_t length) {
  const char *expected = c->status == OBJDIGEST_FAILED ? c->message : "";
  (void)status;
  Expect(strcmp(message, expected) == 0, what, message);
  Expect(length == strlen(expected), what, "the message's length");
}

static void CheckCase(const struct Functions *ways, int count, const wchar_t *exe,
                      const struct Case *c, char *longField) {
  const char *fields = c->fields ? c->fields : longField;
  char *content = malloc(c->content_size + 1);
  char expected[61], what[256];
  char *data8 = Utf8Of(c->data);
  size_t i;
  int way;
  for (i = 0; i < c->content_size; ++i) content[i] = (char)(i % 251);
  if (c->kind == kFile) {
    Expect(WriteWhole(c->data, content, c->content_size), "a data file", c->why);
  } else if (c->kind == kDirectory) {
    Expect(CreateDirectoryW(c->data, NULL), "a directory", c->why);
  } else if (c->kind == kWildcard) {
    Expect(WriteWhole(L"data.bin", content, c->content_size), "the file a wildcard finds", c->why);
  }
  reference_lines(fields, c->fields_size, content, c->content_size, expected);

  for (way = 0; way < count; ++way) {
    const struct Functions *f = &ways[way];
    char result[OBJDIGEST_RESULT_SIZE], message[256], checksum[OBJDIGEST_LINE_SIZE];
    wchar_t wideMessage[256];
    size_t length = 12345;
    int status;
    char *message8;

    /* Buffers that the library must overwrite, each NUL-terminated at its end. */
    memset(message, 'x', sizeof message - 1);
    message[sizeof message - 1] = '\0';
    wmemset(wideMessage, L'x', sizeof wideMessage / sizeof *wideMessage - 1);
    wideMessage[sizeof wideMessage / sizeof *wideMessage - 1] = L'\0';
    snprintf(what, sizeof what, "%s, %s, UTF-8 path", c->why, f->how);
    memset(result, '#', sizeof result);
    status = f->digest_file(fields, c->fields_size, data8, result, message, sizeof message, &length);
    ExpectStatus(status, c->status, what);
    if (status == OBJDIGEST_WRITTEN) Expect(strcmp(result, expected) == 0, what, result);
    CheckMessage(what, status, c, message, length);

    snprintf(what, sizeof what, "%s, %s, wide path", c->why, f->how);
    memset(result, '#', sizeof result);
    length = 12345;
    status = f->digest_file_w(fields, c->fields_size, c->data, result, wideMessage,
                              sizeof wideMessage / sizeof *wideMessage, &length);
    ExpectStatus(status, c->status, what);
    if (status == OBJDIGEST_WRITTEN) Expect(strcmp(result, expected) == 0, what, result);
    message8 = Utf8Of(wideMessage);
    CheckMessage(what, status, c, message8, strlen(message8));
    Expect(length == wcslen(wideMessage), what, "the wide message's length");
    free(message8);

    if (c->kind == kFile) {
      snprintf(what, sizeof what, "%s, %s, bytes in memory", c->why, f->how);
      memset(result, '#', sizeof result);
      status = f->digest_bytes(fields, c->fields_size, content, c->content_size, result, message,
                               sizeof message, NULL);
      ExpectStatus(status, c->status, what);
      if (status == OBJDIGEST_WRITTEN) Expect(strcmp(result, expected) == 0, what, result);
      snprintf(what, sizeof what, "%s, %s, the checksum line alone", c->why, f->how);
      memset(checksum, '#', sizeof checksum);
      status = f->checksum_line(fields, c->fields_size, expected, checksum);
      ExpectStatus(status, c->status, what);
      if (status == OBJDIGEST_WRITTEN) {
        Expect(memcmp(checksum, expected + 30, 28) == 0 && checksum[28] == '\0', what, checksum);
      }
    }
  }

  if (c->by_program) {
    /* The program on the same pieces: the same status, result file and report. */
    char *report = NULL, *result;
    DWORD size;
    DeleteFileW(L"result.txt");
    snprintf(what, sizeof what, "%s, objdigest.exe", c->why);
    Expect(RunProgram(exe, fields, c->fields_size, c->data, &report) == (DWORD)c->status, what,
           "the program's status");
    result = ReadWhole(L"result.txt", &size);
    if (c->status == OBJDIGEST_WRITTEN) {
      Expect(result != NULL && strcmp(result, expected) == 0, what, "the program's result file");
      Expect(report != NULL && report[0] == '\0', what, "the program's silence");
    } else {
      char expectedReport[300] = "";
      if (c->status == OBJDIGEST_FAILED) {
        snprintf(expectedReport, sizeof expectedReport, "objdigest: %s\r\n", c->message);
      }
      Expect(result == NULL, what, "no result file");
      Expect(report != NULL && strcmp(report, expectedReport) == 0, what, report);
    }
    free(result);
    free(report);
  }
  free(data8);
  free(content);
}

/* The message of a failure, cut to a buffer too small for it: NUL-terminated, whole
   characters only (a surrogate pair, an emoji's four UTF-8 bytes), the length it
   needed told. */
static void CheckCutMessages(const struct Functions *f) {
  const wchar_t *name = L"\U0001F600*.bin"; /* a wildcard that finds the file below */
  const wchar_t *report = L"cannot open '\U0001F600*.bin': Invalid argument";
  const size_t at = 13;                     /* where the surrogate pair begins */
  wchar_t wide[64];
  char narrow[64], result[OBJDIGEST_RESULT_SIZE], what[128];
  char *name8 = Utf8Of(name), *report8 = Utf8Of(report);
  size_t length = 0, size;
  WriteWhole(L"\U0001F600x.bin", "x", 1);
  snprintf(what, sizeof what, "a cut wide message, %s", f->how);
  for (size = 1; size <= wcslen(report) + 1; ++size) {
    const size_t kept = size - 1 == at + 1 ? at : size - 1;
    char detail[64];
    snprintf(detail, sizeof detail, "room for %u units", (unsigned)size);
    wmemset(wide, L'x', 64);
    length = 0;
    Expect(f->digest_file_w("f", 1, name, result, wide, size, &length) == OBJDIGEST_FAILED &&
               wcslen(wide) == kept && wcsncmp(wide, report, kept) == 0 &&
               length == wcslen(report),
           what, detail);
  }
  snprintf(what, sizeof what, "a cut UTF-8 message, %s", f->how);
  for (size = 0; size <= strlen(report8) + 1; ++size) {
    /* The emoji's four bytes begin at byte 13. */
    const size_t kept = size == 0 ? 0 : size - 1 > at && size - 1 < at + 4 ? at : size - 1;
    char detail[64];
    snprintf(detail, sizeof detail, "room for %u bytes", (unsigned)size);
    memset(narrow, 'x', sizeof narrow);
    length = 0;
    Expect(f->digest_file("f", 1, name8, result, size ? narrow : NULL, size, &length) ==
                   OBJDIGEST_FAILED &&
               (size == 0 || (strlen(narrow) == kept && strncmp(narrow, report8, kept) == 0)) &&
               length == strlen(report8),
           what, detail);
  }
  free(report8);
  free(name8);
}

/* UTF-8 paths that are not UTF-8: each is refused, although the file that its bytes,
   read loosely (each stray byte as U+FFFD, a surrogate pair's three-byte forms
   joined), would name exists, as the wide path shows. A lone surrogate in its
   three-byte form, which a Windows name may hold, is taken: the file, where the file
   system can hold its name (wine's cannot), is digested, or else missing. */
static void CheckNotUtf8Paths(const struct Functions *f) {
  static const char kData[] = "hello world\n";
  static const char kNotUtf8[] = "invalid argument: the path is not UTF-8";
  static const struct {
    const char *why;
    const char *path;    /* the UTF-8 path's bytes */
    const wchar_t *file; /* the file made beside it */
    int taken;
  } cases[] = {
      {"code page 1252's \\xE9", "V\\caf\xE9.bin", L"V\\caf\u00E9.bin", 0},
      {"a byte 0xFF", "V\\\xFF.bin", L"V\\\uFFFD.bin", 0},
      {"a surrogate pair in two three-byte forms", "V\\\xED\xA0\xBD\xED\xB8\x80.bin",
       L"V\\\U0001F600.bin", 0},
      {"an overlong form", "V\\\xC0\xAE.bin", L"V\\\uFFFD\uFFFD.bin", 0},
      {"a sequence cut short", "V\\\xE2\x82.bin", L"V\\\uFFFD\uFFFD.bin", 0},
      {"a five-byte form", "V\\\xF8\x88\x80\x80\x80.bin",
       L"V\\\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.bin", 0},
      {"a character past U+10FFFF", "V\\\xF4\x90\x80\x80.bin",
       L"V\\\uFFFD\uFFFD\uFFFD\uFFFD.bin", 0},
      {"a stray byte in a folder's name", "V\xFF\\data.bin", L"V\uFFFD\\data.bin", 0},
      {"UTF-8", "V\\caf\xC3\xA9.bin", L"V\\caf\u00E9.bin", 1},
      {"a lone high surrogate", "V\\\xED\xA0\xBD.bin", L"V\\\xD83D.bin", 1},
      {"a lone low surrogate before a high one", "V\\\xED\xB8\x80\xED\xA0\xBD.bin",
       L"V\\\xDE00\xD83D.bin", 1},
  };
  char expected[OBJDIGEST_RESULT_SIZE], what[160];
  size_t i;
  CreateDirectoryW(L"V", NULL);
  CreateDirectoryW(L"V\uFFFD", NULL);
  reference_lines("f", 1, kData, sizeof kData - 1, expected);
  for (i = 0; i < sizeof cases / sizeof *cases; ++i) {
    char result[OBJDIGEST_RESULT_SIZE], message[256];
    size_t length = 12345;
    int status;
    const int made = WriteWhole(cases[i].file, kData, sizeof kData - 1);
    snprintf(what, sizeof what, "the file beside a path holding %s, %s, wide path",
             cases[i].why, f->how);
    if (made) {
      status = f->digest_file_w("f", 1, cases[i].file, result, NULL, 0, NULL);
      ExpectStatus(status, OBJDIGEST_WRITTEN, what);
    }
    snprintf(what, sizeof what, "a path holding %s, %s", cases[i].why, f->how);
    if (!made) {
      /* Only a name that the file system cannot hold. */
      Expect(cases[i].taken, what, "its file could not be made");
    }
    memset(result, '#', sizeof result);
    memset(message, 'x', sizeof message);
    status = f->digest_file("f", 1, cases[i].path, result, message, sizeof message, &length);
    if (cases[i].taken) {
      ExpectStatus(status, made ? OBJDIGEST_WRITTEN : OBJDIGEST_QUIET, what);
      if (made) Expect(strcmp(result, expected) == 0, what, result);
      Expect(message[0] == '\0' && length == 0, what, message);
    } else {
      ExpectStatus(status, OBJDIGEST_FAILED, what);
      Expect(result[0] == '\0', what, "an empty result");
      Expect(strcmp(message, kNotUtf8) == 0, what, message);
      Expect(length == strlen(kNotUtf8), what, "the message's length");
    }
  }
}

/* '<', '>' and '"' in a path's last component, which the system's search would take as
   wildcards (DOS_STAR, DOS_QM, DOS_DOT): no name holds one, and the call returns
   quietly without a search. Beside W\data.bin the folder holds names that only Linux
   can give (the test's fixture makes them), dat<.bin and dat".bin, which wine's search,
   taking '<' and '"' as themselves, finds as Windows' finds data.bin: either way the
   search finds an entry, which the pattern then names no file to open. */
static void CheckSearchMarks(const struct Functions *f) {
  static const char kData[] = "hello world\n";
  static const wchar_t *const names[] = {L"..\\search-marks\\W\\dat>.bin",
                                         L"..\\search-marks\\W\\data.bi>",
                                         L"..\\search-marks\\W\\>>>>.bin",
                                         L"..\\search-marks\\W\\dat<.bin",
                                         L"..\\search-marks\\W\\dat\".bin"};
  char expected[OBJDIGEST_RESULT_SIZE], result[OBJDIGEST_RESULT_SIZE], message[256], what[160];
  wchar_t wideMessage[256];
  size_t i, length;
  reference_lines("f", 1, kData, sizeof kData - 1, expected);
  snprintf(what, sizeof what, "the folder's data.bin, %s", f->how);
  ExpectStatus(f->digest_file("f", 1, "..\\search-marks\\W\\data.bin", result, NULL, 0, NULL),
               OBJDIGEST_WRITTEN, what);
  Expect(strcmp(result, expected) == 0, what, result);
  for (i = 0; i < sizeof names / sizeof *names; ++i) {
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(names[i], &entry);
    char *name8 = Utf8Of(names[i]);
    snprintf(what, sizeof what, "%s, %s", name8, f->how);
    Expect(search != INVALID_HANDLE_VALUE, what, "the system's search finds an entry");
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    memset(result, '#', sizeof result);
    memset(message, 'x', sizeof message);
    length = 12345;
    ExpectStatus(f->digest_file("f", 1, name8, result, message, sizeof message, &length),
                 OBJDIGEST_QUIET, what);
    Expect(result[0] == '\0' && message[0] == '\0' && length == 0, what, message);
    snprintf(what, sizeof what, "%s, %s, wide path", name8, f->how);
    memset(result, '#', sizeof result);
    length = 12345;
    ExpectStatus(f->digest_file_w("f", 1, names[i], result, wideMessage,
                                  sizeof wideMessage / sizeof *wideMessage, &length),
                 OBJDIGEST_QUIET, what);
    Expect(result[0] == '\0' && wideMessage[0] == L'\0' && length == 0, what, "no report");
    free(name8);
  }
}

static void CheckVersion(const struct Functions *f) {
  char what[128], number[64];
  snprintf(what, sizeof what, "the version, %s", f->how);
  Expect(f->version_number() == OBJDIGEST_VERSION_NUMBER, what, "the number");
  snprintf(number, sizeof number, "%d.%d.%d", OBJDIGEST_VERSION_MAJOR, OBJDIGEST_VERSION_MINOR,
           OBJDIGEST_VERSION_PATCH);
  Expect(strncmp(f->version_text(), number, strlen(number)) == 0, what, f->version_text());
}

/* The DLL's version resource. */
static void CheckResource(const wchar_t *dll, const char *version) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(dll, &ignored);
  char *info = malloc(size + 1);
  const wchar_t *keys[] = {L"FileVersion", L"ProductVersion", L"OriginalFilename",
                           L"ProductName"};
  const char *expected[] = {version, version, "objdigest.dll", "objdigest"};
  VS_FIXEDFILEINFO *fixed = NULL;
  UINT length = 0;
  size_t i;
  Expect(size > 0 && GetFileVersionInfoW(dll, 0, size, info), "the DLL's version resource", NULL);
  for (i = 0; size > 0 && i < sizeof keys / sizeof *keys; ++i) {
    wchar_t key[128];
    void *text = NULL;
    char *value;
    swprintf(key, 128, L"\\StringFileInfo\\040904B0\\%ls", keys[i]);
    Expect(VerQueryValueW(info, key, &text, &length) && length > 0, "a resource value", NULL);
    value = Utf8Of(text ? (const wchar_t *)text : L"");
    Expect(strcmp(value, expected[i]) == 0, "the resource value", value);
    free(value);
  }
  Expect(size > 0 && VerQueryValueW(info, L"\\", (void **)&fixed, &length) && fixed &&
             fixed->dwFileType == VFT_DLL,
         "the resource says DLL", NULL);
  free(info);
}

/* CheckLargeFile: a file of 4 GiB + 5 zero bytes, made sparse (setting its end past
   the data extends wine's Linux file without writing blocks), digested to its end.
   The expected lines were made on Linux with
     truncate -s 4294967301 big; d=$(openssl dgst -sha1 -binary big | base64)
     printf '%sSHA1D%s' f "$d" | openssl dgst -sha1 -binary | base64 */
static void CheckLargeFile(const struct Functions *f) {
  static const char expected[] = "fOnYPF6syhezVECM5jdHMimn1eI=\r\n8Qq7/zIini+N1KQcmbIegYGGHC0=\r\n";
  char result[OBJDIGEST_RESULT_SIZE], message[256];
  size_t length = 0;
  LARGE_INTEGER size;
  DWORD ignored = 0;
  int made, status;
  HANDLE file =
      CreateFileW(L"big.bin", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  size.QuadPart = ((LONGLONG)1 << 32) + 5;
  made = file != INVALID_HANDLE_VALUE;
  if (made) {
    DeviceIoControl(file, FSCTL_SET_SPARSE, NULL, 0, NULL, 0, &ignored, NULL);
    made = SetFilePointerEx(file, size, NULL, FILE_BEGIN) && SetEndOfFile(file);
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  Expect(made, "a 4 GiB + 5 byte file", NULL);
  if (!made) return;
  status = f->digest_file("f", 1, "big.bin", result, message, sizeof message, &length);
  DeleteFileW(L"big.bin");
  ExpectStatus(status, OBJDIGEST_WRITTEN, "a 4 GiB + 5 byte file");
  Expect(status == OBJDIGEST_WRITTEN && strcmp(result, expected) == 0,
         "the result for a 4 GiB + 5 byte file", status == OBJDIGEST_WRITTEN ? result : message);
}

/* CheckHasher: 1000 bytes added in pieces of 0, 1, 63, 64, 65 and 200 bytes, over
   and over, give the reference's lines; the state finishes twice, and a memcpy of it
   halfway goes on alone. Through __stdcall on 32-bit Windows, so that a wrong count
   of argument bytes in the .def fails to link or unbalances the stack. */
static void CheckHasher(const struct Functions *f) {
  static const size_t pieces[] = {0, 1, 63, 64, 65, 200};
  char data[1000], result[OBJDIGEST_RESULT_SIZE], expected[OBJDIGEST_RESULT_SIZE];
  char message[64], what[128];
  objdigest_hasher hasher, fork;
  size_t at = 0, i = 0, length = 99;
  int status = f->hasher_init(&hasher);
  for (i = 0; i < sizeof data; ++i) data[i] = (char)(i % 251);
  for (i = 0; at < sizeof data; ++i) {
    size_t piece = pieces[i % (sizeof pieces / sizeof *pieces)];
    if (piece > sizeof data - at) piece = sizeof data - at;
    if (at < 500 && at + piece >= 500) memcpy(&fork, &hasher, sizeof fork);
    status |= f->hasher_update(&hasher, piece ? data + at : NULL, piece);
    at += piece;
  }
  snprintf(what, sizeof what, "the hasher's lines, %s", f->how);
  ExpectStatus(status, OBJDIGEST_WRITTEN, what);
  reference_lines("f", 1, data, sizeof data, expected);
  for (i = 0; i < 2; ++i) {
    memset(result, 'x', sizeof result);
    ExpectStatus(f->hasher_finish(&hasher, "f", 1, result, message, sizeof message, &length),
                 OBJDIGEST_WRITTEN, what);
    Expect(strcmp(result, expected) == 0 && message[0] == '\0' && length == 0, what, result);
  }
  f->hasher_update(&fork, "x", 1);
  snprintf(what, sizeof what, "a forked hasher's lines, %s", f->how);
  ExpectStatus(f->hasher_finish(&fork, "f", 1, result, NULL, 0, NULL), OBJDIGEST_WRITTEN, what);
  /* The fork was taken before the piece that passes byte 500: the pieces end at 0, 1,
     64, 128, 193, 393, then 393, 394, 457 and 521, so after 457 bytes. */
  {
    char joined[458];
    memcpy(joined, data, 457);
    joined[457] = 'x';
    reference_lines("f", 1, joined, 458, expected);
  }
  Expect(strcmp(result, expected) == 0, what, result);
  snprintf(what, sizeof what, "a NULL hasher, %s", f->how);
  ExpectStatus(f->hasher_finish(NULL, "f", 1, result, message, sizeof message, &length),
               OBJDIGEST_FAILED, what);
  Expect(strcmp(message, "invalid argument") == 0 && length == 16, what, message);
}

/* CheckReasons: each outcome that a call here can meet, through the _ex calls: its
   status, reason and system error (Windows' own code, also where the report words it
   as an errno text); today's call gives the same report. And an outcome too small
   for the first release's members, refused and left as it was. */
static void CheckReasons(const struct Functions *f) {
  struct ReasonCase {
    const char *name;
    const char *path;
    int invalid, status, reason;
    long system_error;
  };
  static const struct ReasonCase cases[] = {
      {"written", "reasons.bin", 0, OBJDIGEST_WRITTEN, OBJDIGEST_REASON_NONE, 0},
      {"quiet", "reasons-missing.bin", 0, OBJDIGEST_QUIET, OBJDIGEST_REASON_NONE, 0},
      {"invalid argument", "reasons.bin", 1, OBJDIGEST_FAILED, OBJDIGEST_REASON_INVALID_ARGUMENT, 0},
      {"a path that is not UTF-8", "reasons-\xFF.bin", 0, OBJDIGEST_FAILED,
       OBJDIGEST_REASON_PATH_NOT_UTF8, 0},
      /* ERROR_INVALID_NAME, which the report words as EINVAL's text. */
      {"cannot open", "reaso*.bin", 0, OBJDIGEST_FAILED, OBJDIGEST_REASON_CANNOT_OPEN, 123},
      /* ERROR_SHARING_VIOLATION: the file is held open without sharing. */
      {"cannot open a file held open", "reasons-held.bin", 0, OBJDIGEST_FAILED,
       OBJDIGEST_REASON_CANNOT_OPEN, 32},
  };
  char what[160], result[OBJDIGEST_RESULT_SIZE], message[256], plain[256];
  size_t i, length = 0;
  HANDLE held;
  FILE *file = fopen("reasons.bin", "wb");
  if (file) {
    fputs("data", file);
    fclose(file);
  }
  file = fopen("reasons-held.bin", "wb");
  if (file) fclose(file);
  held = CreateFileW(L"reasons-held.bin", GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  Expect(held != INVALID_HANDLE_VALUE, "a file held open without sharing", NULL);
  for (i = 0; i < sizeof cases / sizeof *cases; ++i) {
    const struct ReasonCase *c = &cases[i];
    char *given = c->invalid ? NULL : result;
    objdigest_outcome outcome;
    int status;
    memset(&outcome, 'Z', sizeof outcome);
    outcome.size = sizeof outcome;
    snprintf(what, sizeof what, "reason and system error, %s, %s", c->name, f->how);
    status = f->digest_file_ex("f", 1, c->path, given, message, sizeof message, &length, &outcome);
    f->digest_file("f", 1, c->path, given, plain, sizeof plain, NULL);
    {
      char detail[400];
      snprintf(detail, sizeof detail, "%d %d %d %ld '%s'", status, outcome.status, outcome.reason,
               outcome.system_error, message);
      Expect(status == c->status && outcome.status == c->status && outcome.reason == c->reason &&
                 outcome.system_error == c->system_error && strcmp(message, plain) == 0,
             what, detail);
    }
    if (!c->invalid) {
      wchar_t *wide = WideOf(CP_UTF8, c->path, strlen(c->path));
      wchar_t wideMessage[256];
      memset(&outcome, 'Z', sizeof outcome);
      outcome.size = sizeof outcome;
      status = f->digest_file_w_ex("f", 1, wide, result, wideMessage, 256, NULL, &outcome);
      /* The wide path of a byte that is not UTF-8 is another path, which is missing. */
      snprintf(what, sizeof what, "reason and system error, %s, wide, %s", c->name, f->how);
      if (c->reason == OBJDIGEST_REASON_PATH_NOT_UTF8) {
        Expect(status == OBJDIGEST_QUIET && outcome.reason == OBJDIGEST_REASON_NONE &&
                   outcome.system_error == 0, what, NULL);
      } else {
        Expect(status == c->status && outcome.reason == c->reason &&
                   outcome.system_error == c->system_error, what, NULL);
      }
      free(wide);
    }
  }
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  {
    objdigest_outcome outcome, before;
    objdigest_hasher hasher;
    memset(&outcome, 'Z', sizeof outcome);
    outcome.size = OBJDIGEST_OUTCOME_MIN_SIZE - 1;
    before = outcome;
    snprintf(what, sizeof what, "an outcome too small, %s", f->how);
    ExpectStatus(f->digest_bytes_ex("f", 1, "data", 4, result, message, sizeof message, NULL,
                                    &outcome),
                 OBJDIGEST_FAILED, what);
    Expect(memcmp(&outcome, &before, sizeof outcome) == 0 &&
               strcmp(message, "invalid argument") == 0, what, message);
    outcome.size = sizeof outcome;
    snprintf(what, sizeof what, "the bytes' outcome, %s", f->how);
    ExpectStatus(f->digest_bytes_ex("f", 1, "data", 4, result, NULL, 0, NULL, &outcome),
                 OBJDIGEST_WRITTEN, what);
    Expect(outcome.status == OBJDIGEST_WRITTEN && outcome.reason == OBJDIGEST_REASON_NONE &&
               outcome.system_error == 0, what, NULL);
    f->hasher_init(&hasher);
    f->hasher_update(&hasher, NULL, 1);
    snprintf(what, sizeof what, "a refusing hasher's outcome, %s", f->how);
    ExpectStatus(f->hasher_finish_ex(&hasher, "f", 1, result, NULL, 0, NULL, &outcome),
                 OBJDIGEST_FAILED, what);
    Expect(outcome.reason == OBJDIGEST_REASON_INVALID_ARGUMENT && outcome.system_error == 0, what,
           NULL);
  }
}

int main(int argc, char **argv) {
  wchar_t *exe, *dll, *wideFields;
  char *longField;
  HMODULE module;
  struct Functions ways[2];
  size_t i;
  int attempt;
  /* Fields: long ones beyond any command line, NUL bytes that no command line holds,
     and bytes outside UTF-8 as the ANSI code page gives them. */
  static const struct Case cases[] = {
      {"an empty file", TEXT_AND_SIZE("Creator=\"someone@example.com\" Size=\"0\""), L"empty.bin",
       kFile, 0, OBJDIGEST_WRITTEN, NULL, 1},
      {"1 KiB", TEXT_AND_SIZE("Creator=\"someone@example.com\" Size=\"1024\""), L"kib.bin", kFile,
       1024, OBJDIGEST_WRITTEN, NULL, 1},
      {"a missing file", TEXT_AND_SIZE("f"), L"missing.bin", kMissing, 0, OBJDIGEST_QUIET, NULL, 1},
      {"a directory", TEXT_AND_SIZE("f"), L"folder", kDirectory, 0, OBJDIGEST_QUIET, NULL, 1},
      {"a path that cannot be opened", TEXT_AND_SIZE("f"), L"dat*.bin", kWildcard, 5,
       OBJDIGEST_FAILED, "cannot open 'dat*.bin': Invalid argument", 1},
      {"a long field", NULL, 100000, L"long.bin", kFile, 57, OBJDIGEST_WRITTEN, NULL, 0},
      {"NUL bytes in the field", TEXT_AND_SIZE("a\0b\0\0c"), L"field-zeros.bin", kFile, 57,
       OBJDIGEST_WRITTEN, NULL, 0},
      {"an empty field", "", 0, L"empty-field.bin", kFile, 3, OBJDIGEST_QUIET, NULL, 0},
      {"a field holding \" \"", TEXT_AND_SIZE("a\" \"b"), L"split.bin", kFile, 3, OBJDIGEST_QUIET,
       NULL, 0},
      {"bytes outside UTF-8 in the field", TEXT_AND_SIZE("caf\xE9 \"fields\""), L"ansi.bin", kFile,
       14, OBJDIGEST_WRITTEN, NULL, 1},
      {"a Unicode path", TEXT_AND_SIZE("f"),
       L"\u0434\u0430\u043D\u043D\u044B\u0435-\u7D50\u679C-\U0001F600.bin", kFile, 2048,
       OBJDIGEST_WRITTEN, NULL, 1},
      {"a missing Unicode path", TEXT_AND_SIZE("f"), L"\u0436\u0436\u0436\u0436.bin", kMissing, 0,
       OBJDIGEST_QUIET, NULL, 1},
  };

  if (argc != 3 && !(argc == 4 && strcmp(argv[3], "large") == 0)) {
    printf("usage: objdigest_library_loader PATH-OF-objdigest.exe PATH-OF-objdigest.dll "
           "[large]\n");
    return 2;
  }
  exe = WideOf(CP_ACP, argv[1], strlen(argv[1]));
  dll = WideOf(CP_ACP, argv[2], strlen(argv[2]));
  for (i = 0; exe[i]; ++i) exe[i] = exe[i] == L'/' ? L'\\' : exe[i];
  for (i = 0; dll[i]; ++i) dll[i] = dll[i] == L'/' ? L'\\' : dll[i];
  if (exe[0] == L'\\' || dll[0] == L'\\') {
    printf("give the paths as Windows paths (Z:\\...)\n");
    return 2;
  }
  for (attempt = 0;; ++attempt) {
    wchar_t name[64];
    swprintf(name, 64, L"library-loader-%d", attempt);
    if (CreateDirectoryW(name, NULL) && SetCurrentDirectoryW(name)) break;
    if (attempt == 10000) {
      printf("cannot make a working directory\n");
      return 2;
    }
  }

  ways[0].how = "import library";
  ways[0].digest_file = objdigest_digest_file;
  ways[0].digest_file_w = objdigest_digest_file_w;
  ways[0].digest_bytes = objdigest_digest_bytes;
  ways[0].checksum_line = objdigest_checksum_line;
  ways[0].version_text = objdigest_version_text;
  ways[0].version_number = objdigest_version_number;
  ways[0].hasher_init = objdigest_hasher_init;
  ways[0].hasher_update = objdigest_hasher_update;
  ways[0].hasher_finish = objdigest_hasher_finish;
  ways[0].digest_file_ex = objdigest_digest_file_ex;
  ways[0].digest_file_w_ex = objdigest_digest_file_w_ex;
  ways[0].digest_bytes_ex = objdigest_digest_bytes_ex;
  ways[0].hasher_finish_ex = objdigest_hasher_finish_ex;

  module = LoadLibraryW(dll);
  Expect(module != NULL, "LoadLibraryW(objdigest.dll)", NULL);
  if (module == NULL) {
    printf("library loader: %d passed, %d failed\n", passed, failed);
    return 1;
  }
  if (argc == 4) {
    CheckLargeFile(&ways[0]);
    printf("library loader large: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
  }
  ways[1].how = "LoadLibraryW";
  ways[1].digest_file = (objdigest_digest_file_fn)Loaded(module, "objdigest_digest_file");
  ways[1].digest_file_w = (objdigest_digest_file_w_fn)Loaded(module, "objdigest_digest_file_w");
  ways[1].digest_bytes = (objdigest_digest_bytes_fn)Loaded(module, "objdigest_digest_bytes");
  ways[1].checksum_line = (objdigest_checksum_line_fn)Loaded(module, "objdigest_checksum_line");
  ways[1].version_text = (objdigest_version_text_fn)Loaded(module, "objdigest_version_text");
  ways[1].version_number = (objdigest_version_number_fn)Loaded(module, "objdigest_version_number");
  ways[1].hasher_init = (objdigest_hasher_init_fn)Loaded(module, "objdigest_hasher_init");
  ways[1].hasher_update = (objdigest_hasher_update_fn)Loaded(module, "objdigest_hasher_update");
  ways[1].hasher_finish = (objdigest_hasher_finish_fn)Loaded(module, "objdigest_hasher_finish");
  ways[1].digest_file_ex = (objdigest_digest_file_ex_fn)Loaded(module, "objdigest_digest_file_ex");
  ways[1].digest_file_w_ex =
      (objdigest_digest_file_w_ex_fn)Loaded(module, "objdigest_digest_file_w_ex");
  ways[1].digest_bytes_ex =
      (objdigest_digest_bytes_ex_fn)Loaded(module, "objdigest_digest_bytes_ex");
  ways[1].hasher_finish_ex =
      (objdigest_hasher_finish_ex_fn)Loaded(module, "objdigest_hasher_finish_ex");
  /* Only the undecorated names are exported, on 32-bit Windows as well. */
  Expect(GetProcAddress(module, "objdigest_digest_file@28") == NULL &&
             GetProcAddress(module, "_objdigest_digest_file@28") == NULL &&
             GetProcAddress(module, "_objdigest_digest_file") == NULL,
         "no decorated export", NULL);
  if (failed > 0) {
    printf("library loader: %d passed, %d failed\n", passed, failed);
    return 1;
  }

  longField = malloc(100000);
  for (i = 0; i < 100000; ++i) longField[i] = (char)('a' + i % 26);
  /* The field's bytes outside UTF-8 reach the program as the code page gives them. */
  wideFields = WideOf(CP_ACP, cases[9].fields, cases[9].fields_size);
  {
    char back[64] = "";
    WideCharToMultiByte(CP_ACP, 0, wideFields, -1, back, sizeof back, NULL, NULL);
    Expect(strcmp(back, cases[9].fields) == 0, "the ANSI code page holds the field's bytes", NULL);
  }
  for (i = 0; i < sizeof cases / sizeof *cases; ++i) CheckCase(ways, 2, exe, &cases[i], longField);
  for (i = 0; i < 2; ++i) {
    CheckCutMessages(&ways[i]);
    CheckNotUtf8Paths(&ways[i]);
    CheckSearchMarks(&ways[i]);
    CheckVersion(&ways[i]);
    CheckHasher(&ways[i]);
    CheckReasons(&ways[i]);
  }
  CheckResource(dll, ways[0].version_text());
  FreeLibrary(module);
  free(wideFields);
  free(longField);
  free(exe);
  free(dll);
  printf("library loader: %d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
