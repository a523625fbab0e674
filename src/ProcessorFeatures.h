// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_PROCESSORFEATURES_H_
#define OBJDIGEST_PROCESSORFEATURES_H_

// Whether this processor and its system run each x86 build of the compression, read
// in one of two ways, each in its own unit. A program links one: glibc's table where
// the C library has it (Linux with glibc 2.33 or later), which glibc fills at
// start-up anyway, so that the program runs no CPUID of its own; and the compiler's
// runtime everywhere else, the Windows programs included. The tests link both, so that
// each is held against the processor under every processor model, whichever the
// program ships with. Both check that the system saves the AVX state before they
// count AVX2 and FMA.

#include "Sha1Compression.h"

namespace objdigest {

// Sha1BuildRunsByGlibcTable: by glibc's "active" features (ProcessorFeaturesGlibc.cpp).
bool Sha1BuildRunsByGlibcTable(Sha1Build build);

// Sha1BuildRunsByCompilerRuntime: by __builtin_cpu_supports
// (ProcessorFeaturesCompilerRuntime.cpp).
bool Sha1BuildRunsByCompilerRuntime(Sha1Build build);

}  // namespace objdigest

#endif  // OBJDIGEST_PROCESSORFEATURES_H_
