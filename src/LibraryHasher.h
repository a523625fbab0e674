// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_LIBRARYHASHER_H_
#define OBJDIGEST_LIBRARYHASHER_H_

// What Library.cpp keeps in a caller's objdigest_hasher, and the start with a chosen
// build of the compression, so that the tests hold every build's state against the
// one-call digest. Internal: the shared library exports none of it.

#include "Sha1Compression.h"
#include "objdigest.h"

namespace objdigest {

// StartHasherWith: objdigest_hasher_init with build instead of the fastest; status 2
// for a build that this processor does not run.
int StartHasherWith(objdigest_hasher* hasher, Sha1Build build) noexcept;

}  // namespace objdigest

#endif  // OBJDIGEST_LIBRARYHASHER_H_
