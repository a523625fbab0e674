/* SPDX-License-Identifier: MIT */
#ifndef OBJDIGEST_TESTS_WINDOWS_REFERENCELINES_H_
#define OBJDIGEST_TESTS_WINDOWS_REFERENCELINES_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* reference_lines: the 60 bytes of a result file for the field text and data bytes,
   and a NUL, from the tests' conventional SHA-1 and base64 (ReferenceDigest.h). */
void reference_lines(const char *fields, size_t fields_size, const void *data, size_t data_size,
                     char result[61]);

#ifdef __cplusplus
}
#endif

#endif /* OBJDIGEST_TESTS_WINDOWS_REFERENCELINES_H_ */
