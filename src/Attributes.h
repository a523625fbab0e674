// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_ATTRIBUTES_H_
#define OBJDIGEST_ATTRIBUTES_H_

// The compiler attributes that the digest's innermost loops are written with, for GCC
// and Clang, and nothing elsewhere.

// OBJDIGEST_INLINE: the word operations and each build's lane operations are small and
// sit inside the digest's innermost loops; forcing them inline lets each rotation
// count fold into constants.
// OBJDIGEST_FLATTEN: a compression inlines every call, however deep, so that the word
// or lane operations fold together, compiled for the compression's instruction set.
#if defined(__GNUC__)
#define OBJDIGEST_INLINE inline __attribute__((always_inline))
#define OBJDIGEST_FLATTEN __attribute__((flatten))
#else
#define OBJDIGEST_INLINE inline
#define OBJDIGEST_FLATTEN
#endif

#endif  // OBJDIGEST_ATTRIBUTES_H_
