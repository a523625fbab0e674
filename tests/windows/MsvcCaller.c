/* SPDX-License-Identifier: MIT */
/* objdigest.dll as a program built by Microsoft's rules calls it: compiled by clang in
   *-pc-windows-msvc mode against the zip's include\objdigest.h, linked by lld-link
   against the zip's lib\objdigest.lib (on x86 under link.exe's default /SAFESEH), with
   no C runtime. Every export is called once or more; the program writes what each call
   gave, one line each, and MsvcCaller.cmake holds the lines against an oracle's.

   The program writes its data file, msvc-data.bin, in the current folder, so that the
   oracle reads the very bytes that the file functions read. */

#include <objdigest.h>

/* The few kernel32 functions it needs, declared as windows.h declares them; an import
   library for them is made from a .def as objdigest.lib is. */
typedef void *HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void *bytes, unsigned long size,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) HANDLE __stdcall CreateFileW(const wchar_t *name, unsigned long access,
                                                   unsigned long share, void *security,
                                                   unsigned long disposition,
                                                   unsigned long flags, HANDLE templateFile);
__declspec(dllimport) int __stdcall CloseHandle(HANDLE handle);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int status);

#define STD_OUTPUT_HANDLE ((unsigned long)-11)
#define GENERIC_WRITE 0x40000000UL
#define CREATE_ALWAYS 2UL
#define FILE_ATTRIBUTE_NORMAL 0x80UL
#define INVALID_HANDLE_VALUE ((HANDLE)(size_t)-1)

/* The field texts: the README's example, and one that the program returns quietly on. */
static const char fields[] = "Creator=\"someone@example.com\" Size=\"57\"";
static const char quietFields[] = "a\" \"b";

/* The data: every byte value, then a run that ends past a SHA-1 block's boundary. */
static unsigned char data[1000];

static char out[4096];
static unsigned long outLength = 0;

static void Put(const char *text) {
  while (*text != '\0' && outLength < sizeof out) out[outLength++] = *text++;
}

static void PutNumber(unsigned long number) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = (char)('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0 && outLength < sizeof out) out[outLength++] = digits[--count];
}

/* PutResult: the status, then the result's two lines, each without its CR LF (a CR or
   LF elsewhere shows as \r or \n), and the message, each after a blank. */
static void PutResult(const char *call, int status, const char *result, const char *message,
                      size_t messageLength) {
  Put(call);
  Put(" ");
  PutNumber((unsigned long)status);
  Put(" [");
  for (const char *at = result; *at != '\0'; ++at) {
    if (at[0] == '\r' && at[1] == '\n') {
      Put(at[2] == '\0' ? "" : " ");
      ++at;
    } else if (*at == '\r' || *at == '\n') {
      Put(*at == '\r' ? "\\r" : "\\n");
    } else {
      const char one[2] = {*at, '\0'};
      Put(one);
    }
  }
  Put("] [");
  Put(message);
  Put("] ");
  PutNumber((unsigned long)messageLength);
  Put("\n");
}

/* PutOutcome: after a PutResult line's end, an _ex call's outcome: " outcome STATUS
   REASON SYSTEM-ERROR", the last in decimal as an unsigned number. */
static void PutOutcome(const objdigest_outcome *outcome) {
  outLength = outLength > 0 ? outLength - 1 : 0; /* the line's end, written again below */
  Put(" outcome ");
  PutNumber((unsigned long)outcome->status);
  Put(" ");
  PutNumber((unsigned long)outcome->reason);
  Put(" ");
  PutNumber((unsigned long)outcome->system_error);
  Put("\n");
}

static objdigest_outcome NewOutcome(void) {
  objdigest_outcome outcome;
  outcome.size = sizeof outcome;
  outcome.status = outcome.reason = -1;
  outcome.system_error = -1;
  return outcome;
}

/* A filled guard: what a call must overwrite. */
static void Fill(char *buffer, size_t size) {
  for (size_t i = 0; i + 1 < size; ++i) buffer[i] = '#';
  buffer[size - 1] = '\0';
}

static void DigestBytes(const char *call, const char *text, size_t textSize, const void *bytes,
                        size_t size) {
  char result[OBJDIGEST_RESULT_SIZE];
  char message[64];
  size_t messageLength = 12345;
  Fill(result, sizeof result);
  Fill(message, sizeof message);
  const int status = objdigest_digest_bytes(text, textSize, bytes, size, result, message,
                                            sizeof message, &messageLength);
  PutResult(call, status, result, message, messageLength);
}

static void DigestFile(const char *call, const char *path) {
  char result[OBJDIGEST_RESULT_SIZE];
  char message[64];
  size_t messageLength = 12345;
  Fill(result, sizeof result);
  Fill(message, sizeof message);
  const int status = objdigest_digest_file(fields, sizeof fields - 1, path, result, message,
                                           sizeof message, &messageLength);
  PutResult(call, status, result, message, messageLength);
}

static void DigestFileEx(const char *call, const char *path) {
  char result[OBJDIGEST_RESULT_SIZE];
  char message[64];
  size_t messageLength = 12345;
  objdigest_outcome outcome = NewOutcome();
  Fill(result, sizeof result);
  Fill(message, sizeof message);
  const int status = objdigest_digest_file_ex(fields, sizeof fields - 1, path, result, message,
                                              sizeof message, &messageLength, &outcome);
  PutResult(call, status, result, message, messageLength);
  PutOutcome(&outcome);
}

static void DigestBytesEx(const char *call, const char *text, size_t textSize) {
  char result[OBJDIGEST_RESULT_SIZE];
  char message[64];
  size_t messageLength = 12345;
  objdigest_outcome outcome = NewOutcome();
  Fill(result, sizeof result);
  Fill(message, sizeof message);
  const int status = objdigest_digest_bytes_ex(text, textSize, data, sizeof data, result, message,
                                               sizeof message, &messageLength, &outcome);
  PutResult(call, status, result, message, messageLength);
  PutOutcome(&outcome);
}

/* Hasher: the data added in two pieces, finished by today's call or by the _ex one. */
static void Hasher(const char *call, int ex) {
  char result[OBJDIGEST_RESULT_SIZE];
  char message[64];
  size_t messageLength = 12345;
  objdigest_hasher hasher;
  objdigest_outcome outcome = NewOutcome();
  Fill(result, sizeof result);
  Fill(message, sizeof message);
  int status = objdigest_hasher_init(&hasher);
  status |= objdigest_hasher_update(&hasher, data, 100);
  status |= objdigest_hasher_update(&hasher, data + 100, sizeof data - 100);
  if (status != OBJDIGEST_WRITTEN) Put("the hasher refused its bytes\n");
  status = ex ? objdigest_hasher_finish_ex(&hasher, fields, sizeof fields - 1, result, message,
                                           sizeof message, &messageLength, &outcome)
              : objdigest_hasher_finish(&hasher, fields, sizeof fields - 1, result, message,
                                        sizeof message, &messageLength);
  PutResult(call, status, result, message, messageLength);
  if (ex) PutOutcome(&outcome);
}

/* DigestFileW: the wide function; its message, ASCII in every case here, is narrowed
   for the line ('?' for any other unit). */
static void DigestFileW(const char *call, const wchar_t *path, char *result,
                        objdigest_outcome *outcome) {
  wchar_t message[64];
  char narrow[64];
  size_t messageLength = 12345;
  for (size_t i = 0; i + 1 < sizeof message / sizeof message[0]; ++i) message[i] = L'#';
  message[63] = L'\0';
  const int status =
      outcome ? objdigest_digest_file_w_ex(fields, sizeof fields - 1, path, result, message,
                                           sizeof message / sizeof message[0], &messageLength,
                                           outcome)
              : objdigest_digest_file_w(fields, sizeof fields - 1, path, result, message,
                                        sizeof message / sizeof message[0], &messageLength);
  for (size_t i = 0; i < sizeof narrow; ++i) {
    narrow[i] = message[i] < 0x80 ? (char)message[i] : '?';
    if (message[i] == L'\0') break;
  }
  PutResult(call, status, result ? result : "", narrow, messageLength);
  if (outcome) PutOutcome(outcome);
}

void Start(void) {
  for (size_t i = 0; i < sizeof data; ++i) data[i] = (unsigned char)(i < 256 ? i : i * 7 + 3);

  const HANDLE file = CreateFileW(L"msvc-data.bin", GENERIC_WRITE, 0, 0, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, 0);
  unsigned long written = 0;
  if (file == INVALID_HANDLE_VALUE || !WriteFile(file, data, sizeof data, &written, 0) ||
      written != sizeof data || !CloseHandle(file)) {
    Put("cannot write msvc-data.bin\n");
  }

  Put("version_text [");
  Put(objdigest_version_text());
  Put("]\nversion_number ");
  PutNumber(objdigest_version_number());
  Put("\n");

  DigestBytes("digest_bytes", fields, sizeof fields - 1, data, sizeof data);
  DigestBytes("digest_bytes_empty", fields, sizeof fields - 1, 0, 0);
  DigestBytes("digest_bytes_quiet", quietFields, sizeof quietFields - 1, data, sizeof data);
  DigestFile("digest_file", "msvc-data.bin");
  DigestFile("digest_file_missing", "msvc-missing.bin");
  char result[OBJDIGEST_RESULT_SIZE];
  Fill(result, sizeof result);
  DigestFileW("digest_file_w", L"msvc-data.bin", result, 0);
  DigestFileW("digest_file_w_no_result", L"msvc-data.bin", 0, 0);
  DigestFileEx("digest_file_ex", "msvc-data.bin");
  DigestFileEx("digest_file_ex_cannot_open", "msvc-dat*.bin");
  DigestBytesEx("digest_bytes_ex", fields, sizeof fields - 1);
  DigestBytesEx("digest_bytes_ex_quiet", quietFields, sizeof quietFields - 1);
  {
    char wideResult[OBJDIGEST_RESULT_SIZE];
    objdigest_outcome outcome = NewOutcome();
    Fill(wideResult, sizeof wideResult);
    DigestFileW("digest_file_w_ex", L"msvc-data.bin", wideResult, &outcome);
    outcome = NewOutcome();
    DigestFileW("digest_file_w_ex_no_result", L"msvc-data.bin", 0, &outcome);
  }
  Hasher("hasher_finish", 0);
  Hasher("hasher_finish_ex", 1);

  /* The checksum line for the README's field text and the data's digest line, which
     the wide call above gave. */
  char checksum[OBJDIGEST_LINE_SIZE];
  Fill(checksum, sizeof checksum);
  const int status = objdigest_checksum_line(fields, sizeof fields - 1, result, checksum);
  PutResult("checksum_line", status, checksum, "", 0);

  Put("msvc caller: done\n");
  unsigned long shown = 0;
  const int wrote = WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out, outLength, &shown, 0);
  ExitProcess(wrote && shown == outLength ? 0 : 3);
}
