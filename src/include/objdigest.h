/* SPDX-License-Identifier: MIT */
#ifndef OBJDIGEST_H_
#define OBJDIGEST_H_

/* objdigest's library: the two lines of an object descriptor's result, computed in
 * the calling process, byte for byte as the objdigest program writes them to its
 * result file.
 *
 * The result: 60 ASCII bytes and a NUL. Line 1 is the data digest, the base64
 * (RFC 4648, '=' padding) of the SHA-1 digest of the data's bytes; line 2 is the
 * checksum, the base64 of the SHA-1 digest of the field text, then the five bytes
 * "SHA1D", then line 1. Each line has 28 characters and ends with CR LF.
 *
 * Statuses, as the program's exit status for the same pieces:
 *   OBJDIGEST_WRITTEN (0)  the result was computed;
 *   OBJDIGEST_QUIET   (1)  the program would return quietly: the field text or the
 *                          path is empty or holds the three bytes '"', ' ', '"', or the
 *                          search for the data file (wildcards '*' and '?' in its last
 *                          component included) finds no regular file (on Windows a last
 *                          component holding '<', '>' or '"', which no name holds, finds
 *                          none);
 *   OBJDIGEST_FAILED  (2)  the program would fail: the data file that the search found
 *                          cannot be opened or read, is not an ordinary file, became
 *                          shorter or changed while it was read, or the process's
 *                          own memory or file descriptors ran out, in the search too
 *                          ("cannot search for 'd*.bin': Too many open files"): a
 *                          search that ran out has not learnt that the file is
 *                          missing. Every other failed lookup is status 1.
 * The _ex variants tell, beside the status, what kind of failure a status 2 is and
 * the system's error number (objdigest_outcome, below).
 *
 * Messages: a function that takes (message, message_size, message_length) writes the
 * program's failure report there, without its "objdigest: " prefix and without a
 * line end ("cannot open 'd.bin': Permission denied"), and an empty text for status
 * 0 or 1. When message_size is above 0 the text is always NUL-terminated, cut where
 * it does not fit, and only at the start of a UTF-8 character (a UTF-16 character in
 * the wide variant). message may be NULL when message_size is 0. message_length, when
 * not NULL, receives the length that the whole text needs, in bytes (UTF-16 units in
 * the wide variant), without the NUL: a caller whose buffer was too small can call
 * again with message_length + 1.
 * The system's part of a report ("Permission denied") is the C library's text for
 * the error; where the calling process has set a locale with translated messages, it
 * may come in that language, while the program, which sets no locale, reports it as
 * the C locale gives it. On Windows an error that no C library error names keeps the
 * system's own message, in the system's language, and its code ("Pipe busy (Windows
 * error 231)").
 *
 * Arguments: the field text is bytes (fields, fields_size), hashed as they are, NUL
 * bytes included, where they stand (never copied); fields may be NULL when fields_size
 * is 0. A NULL data path counts as an empty one. A NULL result buffer, NULL fields or
 * message with a size above 0, or a fields_size (data_size) that no object has, above
 * PTRDIFF_MAX or running past the end of the address space from fields (data), gives
 * OBJDIGEST_FAILED with the message "invalid argument"; a size within those bounds
 * must be the caller's buffer's own, for its bytes are read. On status 1 or 2 the
 * result buffer holds an empty text.
 *
 * Threads and the process: every function may be called from many threads at once,
 * on the same or different files; none keeps state between calls but what the
 * caller holds in an objdigest_hasher. None changes anything of the process: no
 * signal disposition, no error mode (on Windows only the calling thread's,
 * SetThreadErrorMode, for the length of a call, so that a drive that is not ready
 * shows no dialog), no current directory, no locale. Each call allocates
 * what it needs and frees it before it returns (about 64 KiB for the data file's
 * chunk, whatever its size or the field text's); nothing that the caller must free
 * crosses this interface, and no C++ exception leaves it.
 *
 * Windows: paths are UTF-8 here, or UTF-16 in the _w variant; either reaches the same
 * wide system calls, long paths included. A UTF-8 path is well-formed UTF-8 but for
 * one form that Windows names allow: a lone surrogate in its three-byte form (a
 * surrogate pair so written, each half in three bytes, is none). Any other path that
 * is not UTF-8, such as a byte of another code page, an overlong form or a sequence
 * cut short, gives OBJDIGEST_FAILED with the message "invalid argument: the path is
 * not UTF-8".
 * The program hashes its field argument in the ANSI code page, as
 * WideCharToMultiByte(CP_ACP, 0, ...) converts it (the conversion that also gives the
 * ANSI command line); the library hashes the bytes it is given. To get the program's
 * result for a field text, pass the field in that conversion. In a report the path
 * is escaped as the program escapes it on the wide path (a C1 control or a lone
 * surrogate as \uHHHH); the program then converts the report to the ANSI code page,
 * writing \uHHHH for each character that the code page does not hold exactly, while
 * the library gives it in UTF-8 (UTF-16 in the _w variant) as it is.
 * objdigest.dll pins itself when it is first loaded: FreeLibrary leaves it loaded,
 * until the process ends, and a later LoadLibraryW takes the same copy. The C++
 * runtime linked into it cannot be unloaded without leaving memory and TLS indexes
 * behind (one at each load on 32-bit Windows, one after a failed call on 64-bit), and
 * a host that loads and frees it in a loop (a plug-in loader) would run out of TLS
 * indexes after about a thousand cycles; pinned, the DLL costs them once per process,
 * however often it is loaded. The DLL's file stays in use until then.
 */

#include <stddef.h>

#include "objdigest_version.h"

/* OBJDIGEST_CALL: the calling convention of every function and function-pointer type:
 * __stdcall on 32-bit Windows (as VB6, Delphi, .NET's P/Invoke and Python's WinDLL
 * call), the platform's own elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define OBJDIGEST_CALL __stdcall
#else
#define OBJDIGEST_CALL
#endif

/* OBJDIGEST_API: how the functions are exported and imported. Define OBJDIGEST_STATIC
 * before including this header to link the static library (CMake's
 * objdigest::objdigest_static target and objdigest.pc's static flags, which pkgconf's
 * pkg-config --static --cflags gives, do so). */
#if defined(OBJDIGEST_STATIC)
#define OBJDIGEST_API
#elif defined(_WIN32)
#if defined(OBJDIGEST_BUILDING)
#define OBJDIGEST_API __declspec(dllexport)
#else
#define OBJDIGEST_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define OBJDIGEST_API __attribute__((visibility("default")))
#else
#define OBJDIGEST_API
#endif

/* The version of this header, as major * 10000 + minor * 100 + patch; compare it with
 * objdigest_version_number() to see which library was loaded. */
#define OBJDIGEST_VERSION_NUMBER \
  (OBJDIGEST_VERSION_MAJOR * 10000 + OBJDIGEST_VERSION_MINOR * 100 + OBJDIGEST_VERSION_PATCH)

/* The result's size: two lines of 28 characters, each ended by CR LF, and a NUL. */
#define OBJDIGEST_RESULT_SIZE 61
/* One line's size: 28 characters and a NUL, without a line end. */
#define OBJDIGEST_LINE_SIZE 29

/* The size of objdigest_hasher, the same on every system and in every release. */
#define OBJDIGEST_HASHER_SIZE 256

/* The statuses. */
enum { OBJDIGEST_WRITTEN = 0, OBJDIGEST_QUIET = 1, OBJDIGEST_FAILED = 2 };

/* The reasons: what kind of failure a status of OBJDIGEST_FAILED tells, so that a
 * program need not read the message, which may be translated. Each keeps its number
 * in every release; a later release may add reasons after the last.
 *   OBJDIGEST_REASON_NONE (0)              status 0 or 1: nothing failed;
 *   OBJDIGEST_REASON_INVALID_ARGUMENT (1)  the call broke the rules on its arguments
 *                                          ("invalid argument", Arguments above);
 *   OBJDIGEST_REASON_PATH_NOT_UTF8 (2)     Windows: a UTF-8 path that is not UTF-8;
 *   OBJDIGEST_REASON_CANNOT_SEARCH (3)     the search for the data file ran out of
 *                                          memory or file descriptors ("cannot search
 *                                          for");
 *   OBJDIGEST_REASON_CANNOT_OPEN (4)       the system refused to open the data file
 *                                          ("cannot open": missing since the search,
 *                                          permission denied, ...);
 *   OBJDIGEST_REASON_CANNOT_READ (5)       the system refused a read of the open file,
 *                                          or of its size and times ("cannot read",
 *                                          "cannot query the length of");
 *   OBJDIGEST_REASON_NOT_ORDINARY_FILE (6) what opened is not an ordinary file (a
 *                                          FIFO, a device);
 *   OBJDIGEST_REASON_BECAME_SHORTER (7)    the file gave fewer bytes than its size;
 *   OBJDIGEST_REASON_CHANGED_WHILE_READ (8) its size or times changed while it was
 *                                          read;
 *   OBJDIGEST_REASON_OUT_OF_MEMORY (9)     the process's memory ran out ("out of
 *                                          memory", "cannot read 'x': out of memory");
 *   OBJDIGEST_REASON_OTHER (10)            a failure of none of these kinds. */
enum {
  OBJDIGEST_REASON_NONE = 0,
  OBJDIGEST_REASON_INVALID_ARGUMENT = 1,
  OBJDIGEST_REASON_PATH_NOT_UTF8 = 2,
  OBJDIGEST_REASON_CANNOT_SEARCH = 3,
  OBJDIGEST_REASON_CANNOT_OPEN = 4,
  OBJDIGEST_REASON_CANNOT_READ = 5,
  OBJDIGEST_REASON_NOT_ORDINARY_FILE = 6,
  OBJDIGEST_REASON_BECAME_SHORTER = 7,
  OBJDIGEST_REASON_CHANGED_WHILE_READ = 8,
  OBJDIGEST_REASON_OUT_OF_MEMORY = 9,
  OBJDIGEST_REASON_OTHER = 10
};

/* objdigest_outcome: what a call of an _ex variant tells beside its status and
 * message. The caller sets size to sizeof(objdigest_outcome) before the call; the
 * library writes only the members that lie wholly within size bytes, so that a
 * caller built against this header keeps working with a later library whose
 * structure has grown, and a size below OBJDIGEST_OUTCOME_MIN_SIZE (the first
 * release's structure, which ends after system_error) makes the call fail as an
 * invalid argument, with nothing of the outcome written. Members:
 *   status        the status the call returned;
 *   reason        an OBJDIGEST_REASON_* value, OBJDIGEST_REASON_NONE for status 0
 *                 and 1;
 *   system_error  the system's own error number for a failure that the system
 *                 reported: errno's value, on Windows GetLastError()'s code (the
 *                 code, also where the message words it as an errno text, "Access is
 *                 denied" as "Permission denied"); 0 where the system reported
 *                 nothing (status 0 and 1, an invalid argument, a file that became
 *                 shorter, memory that a C++ allocation could not get). */
typedef struct objdigest_outcome {
  size_t size;
  int status;
  int reason;
  long system_error;
} objdigest_outcome;
#define OBJDIGEST_OUTCOME_MIN_SIZE (offsetof(objdigest_outcome, system_error) + sizeof(long))

#ifdef __cplusplus
extern "C" {
#endif

/* objdigest_digest_file: the result for the field text and the data file at
 * data_path (a NUL-terminated path), with the program's checks: the status, the
 * result in result, and the report in message. The file is read in chunks to its end,
 * whatever its size; its size and times are compared before and after. */
OBJDIGEST_API int OBJDIGEST_CALL objdigest_digest_file(const char *fields, size_t fields_size,
                                                       const char *data_path,
                                                       char result[OBJDIGEST_RESULT_SIZE],
                                                       char *message, size_t message_size,
                                                       size_t *message_length);
typedef int(OBJDIGEST_CALL *objdigest_digest_file_fn)(const char *fields, size_t fields_size,
                                                      const char *data_path, char *result,
                                                      char *message, size_t message_size,
                                                      size_t *message_length);

/* objdigest_digest_file_ex: objdigest_digest_file, telling the outcome in *outcome
 * too when outcome is not NULL (objdigest_outcome above). */
OBJDIGEST_API int OBJDIGEST_CALL objdigest_digest_file_ex(const char *fields, size_t fields_size,
                                                          const char *data_path,
                                                          char result[OBJDIGEST_RESULT_SIZE],
                                                          char *message, size_t message_size,
                                                          size_t *message_length,
                                                          objdigest_outcome *outcome);
typedef int(OBJDIGEST_CALL *objdigest_digest_file_ex_fn)(const char *fields, size_t fields_size,
                                                         const char *data_path, char *result,
                                                         char *message, size_t message_size,
                                                         size_t *message_length,
                                                         objdigest_outcome *outcome);

/* objdigest_digest_bytes: the result for the field text and the data_size bytes at
 * data (which may be NULL when data_size is 0), with the field's checks: status 1 for
 * an unusable field text, 2 only when memory ran out. */
OBJDIGEST_API int OBJDIGEST_CALL objdigest_digest_bytes(const char *fields, size_t fields_size,
                                                        const void *data, size_t data_size,
                                                        char result[OBJDIGEST_RESULT_SIZE],
                                                        char *message, size_t message_size,
                                                        size_t *message_length);
typedef int(OBJDIGEST_CALL *objdigest_digest_bytes_fn)(const char *fields, size_t fields_size,
                                                       const void *data, size_t data_size,
                                                       char *result, char *message,
                                                       size_t message_size,
                                                       size_t *message_length);

/* objdigest_digest_bytes_ex: objdigest_digest_bytes, telling the outcome in *outcome
 * too when outcome is not NULL. */
OBJDIGEST_API int OBJDIGEST_CALL objdigest_digest_bytes_ex(const char *fields, size_t fields_size,
                                                           const void *data, size_t data_size,
                                                           char result[OBJDIGEST_RESULT_SIZE],
                                                           char *message, size_t message_size,
                                                           size_t *message_length,
                                                           objdigest_outcome *outcome);
typedef int(OBJDIGEST_CALL *objdigest_digest_bytes_ex_fn)(const char *fields, size_t fields_size,
                                                          const void *data, size_t data_size,
                                                          char *result, char *message,
                                                          size_t message_size,
                                                          size_t *message_length,
                                                          objdigest_outcome *outcome);

/* objdigest_checksum_line: the checksum line alone, for the field text and a data
 * digest line given as its 28 characters (data_digest points at them; a NUL or line
 * end after them is not read). The 28 bytes are taken as they are, not checked as
 * base64. checksum receives the 28 characters and a NUL, without a line end. Status 0,
 * 1 for an unusable field text, or 2 for a NULL data_digest or checksum, a fields_size
 * that no object has (see Arguments above), or memory that ran out; on 1 and 2
 * checksum holds an empty text. */
OBJDIGEST_API int OBJDIGEST_CALL objdigest_checksum_line(const char *fields, size_t fields_size,
                                                         const char *data_digest,
                                                         char checksum[OBJDIGEST_LINE_SIZE]);
typedef int(OBJDIGEST_CALL *objdigest_checksum_line_fn)(const char *fields, size_t fields_size,
                                                        const char *data_digest,
                                                        char *checksum);

/* objdigest_hasher: the data digest of data that arrives in pieces, in progress: a
 * state of OBJDIGEST_HASHER_SIZE bytes, aligned to 8 on every system, that the
 * caller owns (on the stack or inside its own structures: the library allocates
 * nothing for it) and that only these functions read. objdigest_hasher_init starts
 * it; objdigest_hasher_update adds bytes to it, in any number of calls of any sizes;
 * objdigest_hasher_finish gives the result for a field text and the bytes added so
 * far, exactly as objdigest_digest_bytes gives it for their concatenation. Finishing
 * leaves the state as it was: it may be finished again with another field text, or
 * given more bytes. The state holds no pointer, so that a copy of its bytes (memcpy,
 * or a structure's assignment) is a digest of its own, which goes on from the same
 * point, in any thread; it needs no freeing. A state is used by one thread at a time;
 * states that are different objects, by any threads at once. */
#if defined(__GNUC__) || defined(__clang__)
#define OBJDIGEST_HASHER_ALIGNED __attribute__((aligned(8)))
#elif defined(_MSC_VER)
#define OBJDIGEST_HASHER_ALIGNED __declspec(align(8))
#else
#define OBJDIGEST_HASHER_ALIGNED
#endif
typedef struct OBJDIGEST_HASHER_ALIGNED objdigest_hasher {
  union {
    unsigned char bytes[OBJDIGEST_HASHER_SIZE];
    double alignment; /* for a compiler that knows no alignment attribute */
  } opaque;
} objdigest_hasher;

/* objdigest_hasher_init: starts the state at hasher, which holds no bytes then.
 * Status 0, or 2 for a NULL hasher. */
OBJDIGEST_API int OBJDIGEST_CALL objdigest_hasher_init(objdigest_hasher *hasher);
typedef int(OBJDIGEST_CALL *objdigest_hasher_init_fn)(objdigest_hasher *hasher);

/* objdigest_hasher_update: adds the size bytes at data (which may be NULL when size
 * is 0) to a started state. Status 0, or 2 for a NULL hasher, a state of zero bytes
 * (one that was never started; other bytes that no start gave are not to be passed),
 * or NULL data with a size above 0; the last leaves the state refusing updates and
 * finishes ("invalid argument") until it is started again, so that no result misses
 * bytes that a caller meant to add. */
OBJDIGEST_API int OBJDIGEST_CALL objdigest_hasher_update(objdigest_hasher *hasher,
                                                         const void *data, size_t size);
typedef int(OBJDIGEST_CALL *objdigest_hasher_update_fn)(objdigest_hasher *hasher,
                                                        const void *data, size_t size);

/* objdigest_hasher_finish: the result for the field text and the bytes added to
 * hasher, with objdigest_digest_bytes's statuses, messages and field checks; a NULL
 * hasher, a state of zero bytes or one that refuses (above) is "invalid argument".
 * The state does not change. */
OBJDIGEST_API int OBJDIGEST_CALL objdigest_hasher_finish(const objdigest_hasher *hasher,
                                                         const char *fields, size_t fields_size,
                                                         char result[OBJDIGEST_RESULT_SIZE],
                                                         char *message, size_t message_size,
                                                         size_t *message_length);
typedef int(OBJDIGEST_CALL *objdigest_hasher_finish_fn)(const objdigest_hasher *hasher,
                                                        const char *fields, size_t fields_size,
                                                        char *result, char *message,
                                                        size_t message_size,
                                                        size_t *message_length);

/* objdigest_hasher_finish_ex: objdigest_hasher_finish, telling the outcome in
 * *outcome too when outcome is not NULL. */
OBJDIGEST_API int OBJDIGEST_CALL objdigest_hasher_finish_ex(const objdigest_hasher *hasher,
                                                            const char *fields,
                                                            size_t fields_size,
                                                            char result[OBJDIGEST_RESULT_SIZE],
                                                            char *message, size_t message_size,
                                                            size_t *message_length,
                                                            objdigest_outcome *outcome);
typedef int(OBJDIGEST_CALL *objdigest_hasher_finish_ex_fn)(const objdigest_hasher *hasher,
                                                           const char *fields,
                                                           size_t fields_size, char *result,
                                                           char *message, size_t message_size,
                                                           size_t *message_length,
                                                           objdigest_outcome *outcome);

/* objdigest_version_text: the library's version, for example "1.2.0" (a build between
 * releases adds "+gitN.gHASH"); a static text, never to be freed. */
OBJDIGEST_API const char *OBJDIGEST_CALL objdigest_version_text(void);
typedef const char *(OBJDIGEST_CALL *objdigest_version_text_fn)(void);

/* objdigest_version_number: the library's version as OBJDIGEST_VERSION_NUMBER counts
 * it. */
OBJDIGEST_API unsigned long OBJDIGEST_CALL objdigest_version_number(void);
typedef unsigned long(OBJDIGEST_CALL *objdigest_version_number_fn)(void);

#ifdef _WIN32
#include <wchar.h>

/* objdigest_digest_file_w: objdigest_digest_file for a UTF-16 path (a lone surrogate
 * allowed, as Windows allows it in a name), the message in UTF-16, message_size and
 * *message_length counted in wchar_t units. */
OBJDIGEST_API int OBJDIGEST_CALL objdigest_digest_file_w(const char *fields, size_t fields_size,
                                                         const wchar_t *data_path,
                                                         char result[OBJDIGEST_RESULT_SIZE],
                                                         wchar_t *message, size_t message_size,
                                                         size_t *message_length);
typedef int(OBJDIGEST_CALL *objdigest_digest_file_w_fn)(const char *fields, size_t fields_size,
                                                        const wchar_t *data_path, char *result,
                                                        wchar_t *message, size_t message_size,
                                                        size_t *message_length);

/* objdigest_digest_file_w_ex: objdigest_digest_file_w, telling the outcome in
 * *outcome too when outcome is not NULL. */
OBJDIGEST_API int OBJDIGEST_CALL objdigest_digest_file_w_ex(const char *fields,
                                                            size_t fields_size,
                                                            const wchar_t *data_path,
                                                            char result[OBJDIGEST_RESULT_SIZE],
                                                            wchar_t *message, size_t message_size,
                                                            size_t *message_length,
                                                            objdigest_outcome *outcome);
typedef int(OBJDIGEST_CALL *objdigest_digest_file_w_ex_fn)(const char *fields,
                                                           size_t fields_size,
                                                           const wchar_t *data_path,
                                                           char *result, wchar_t *message,
                                                           size_t message_size,
                                                           size_t *message_length,
                                                           objdigest_outcome *outcome);
#endif

#ifdef __cplusplus
}
#endif

#endif /* OBJDIGEST_H_ */
