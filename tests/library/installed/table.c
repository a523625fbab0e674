/* SPDX-License-Identifier: MIT */
/* Answers a table of cases through objdigest.h, for check_table.py: reads lines
   "KIND FIELDS ARGUMENT" (KIND file, bytes, pieces or checksum; FIELDS and ARGUMENT in
   hexadecimal, "-" for an empty one) and writes "STATUS RESULT MESSAGE REASON
   SYSTEM-ERROR" for each, result and message in hexadecimal likewise, after a first
   line "version TEXT NUMBER HEADER-NUMBER". Today's calls give the answer; the _ex
   variants must give the same, and tell the reason and the system error. */
#include <objdigest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Unhex: the bytes that hex names into out, NUL-terminated; their count. */
static size_t Unhex(const char *hex, char *out) {
  size_t n = 0;
  if (strcmp(hex, "-") != 0) {
    for (; hex[0] && hex[1]; hex += 2) {
      unsigned value;
      sscanf(hex, "%2x", &value);
      out[n++] = (char)value;
    }
  }
  out[n] = '\0';
  return n;
}

/* Pieces: the sizes that a "pieces" case's data is added in, over and over. */
static const size_t kPieces[] = {0, 1, 63, 64, 65, 200};

/* DigestInPieces: the result for fields and the data added to a hasher in pieces,
   through objdigest_hasher_finish, or its _ex variant when outcome is not NULL. */
static int DigestInPieces(const char *fields, size_t fieldsSize, const char *data, size_t size,
                          char *result, char *message, size_t messageSize, size_t *length,
                          objdigest_outcome *outcome) {
  objdigest_hasher hasher;
  size_t at = 0, i = 0;
  if (objdigest_hasher_init(&hasher) != OBJDIGEST_WRITTEN) return -1;
  while (at < size) {
    size_t piece = kPieces[i++ % (sizeof kPieces / sizeof kPieces[0])];
    if (piece > size - at) piece = size - at;
    if (objdigest_hasher_update(&hasher, data + at, piece) != OBJDIGEST_WRITTEN) return -1;
    at += piece;
  }
  if (outcome != NULL) {
    return objdigest_hasher_finish_ex(&hasher, fields, fieldsSize, result, message, messageSize,
                                      length, outcome);
  }
  return objdigest_hasher_finish(&hasher, fields, fieldsSize, result, message, messageSize,
                                 length);
}

static void PutHex(const char *bytes, size_t count) {
  size_t i;
  if (count == 0) fputs("-", stdout);
  for (i = 0; i < count; ++i) printf("%02x", (unsigned)(unsigned char)bytes[i]);
}

int main(void) {
  const size_t room = (size_t)1 << 21;
  char *line = malloc(room), *fields = malloc(room / 2 + 1), *argument = malloc(room / 2 + 1);
  if (!line || !fields || !argument) return 2;
  printf("version %s %lu %lu\n", objdigest_version_text(), objdigest_version_number(),
         (unsigned long)OBJDIGEST_VERSION_NUMBER);
  while (fgets(line, (int)room, stdin)) {
    char *kind = strtok(line, " \n"), *fieldsHex = strtok(NULL, " \n"),
         *argumentHex = strtok(NULL, " \n");
    char result[OBJDIGEST_RESULT_SIZE], message[4096];
    char resultEx[OBJDIGEST_RESULT_SIZE], messageEx[4096];
    size_t fieldsSize, argumentSize, length = 0, lengthEx = 0;
    int status, statusEx;
    objdigest_outcome outcome;
    if (!kind || !fieldsHex || !argumentHex) return 2;
    fieldsSize = Unhex(fieldsHex, fields);
    argumentSize = Unhex(argumentHex, argument);
    memset(result, 'Z', sizeof result);
    memset(message, 'Z', sizeof message);
    memset(resultEx, 'Z', sizeof resultEx);
    memset(messageEx, 'Z', sizeof messageEx);
    memset(&outcome, 'Z', sizeof outcome);
    outcome.size = sizeof outcome;
    if (strcmp(kind, "file") == 0) {
      status = objdigest_digest_file(fields, fieldsSize, argument, result, message,
                                     sizeof message, &length);
      statusEx = objdigest_digest_file_ex(fields, fieldsSize, argument, resultEx, messageEx,
                                          sizeof messageEx, &lengthEx, &outcome);
    } else if (strcmp(kind, "pieces") == 0) {
      status = DigestInPieces(fields, fieldsSize, argument, argumentSize, result, message,
                              sizeof message, &length, NULL);
      statusEx = DigestInPieces(fields, fieldsSize, argument, argumentSize, resultEx, messageEx,
                                sizeof messageEx, &lengthEx, &outcome);
    } else if (strcmp(kind, "bytes") == 0) {
      status = objdigest_digest_bytes(fields, fieldsSize, argument, argumentSize, result,
                                      message, sizeof message, &length);
      statusEx = objdigest_digest_bytes_ex(fields, fieldsSize, argument, argumentSize, resultEx,
                                           messageEx, sizeof messageEx, &lengthEx, &outcome);
    } else {
      status = statusEx = objdigest_checksum_line(fields, fieldsSize, argument, result);
      message[0] = messageEx[0] = '\0';
      strcpy(resultEx, result);
      outcome.status = status;
      outcome.reason = OBJDIGEST_REASON_NONE;
      outcome.system_error = 0;
    }
    if (strlen(message) != length) return 2;
    /* The _ex variant: the same answer, and its outcome's status. */
    if (statusEx != status || outcome.status != status || strcmp(resultEx, result) != 0 ||
        strcmp(messageEx, message) != 0 || lengthEx != length) {
      return 3;
    }
    printf("%d ", status);
    PutHex(result, strlen(result));
    fputs(" ", stdout);
    PutHex(message, length);
    printf(" %d %ld\n", outcome.reason, outcome.system_error);
  }
  return 0;
}
