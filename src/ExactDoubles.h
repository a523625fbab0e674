// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_EXACTDOUBLES_H_
#define OBJDIGEST_EXACTDOUBLES_H_

// The word arithmetic and the binary digits of base64 are exact only in IEEE double
// precision, each operation rounded to a double as it happens. A build whose doubles
// are something else, or that evaluates them with excess precision (the x87 unit of a
// 32-bit x86 build without -mfpmath=sse), would give wrong results, so it is refused
// here instead.

#include <cfloat>
#include <limits>

static_assert(std::numeric_limits<double>::is_iec559, "doubles must be IEEE 754 doubles");
static_assert(FLT_EVAL_METHOD == 0,
              "double arithmetic must be evaluated in double precision (on 32-bit x86: "
              "-msse2 -mfpmath=sse)");

// Fast-math modes let the compiler assume that no value is NaN or infinite (which
// drops the checks that turn an out-of-range byte into a failure), replace a division
// by a product with a rounded inverse, and regroup sums and products: each breaks an
// exactness argument. The build adds -fno-fast-math -fno-unsafe-math-optimizations
// after any flags a user passes, for what no macro shows (clang's
// -funsafe-math-optimizations defines none); what a macro shows is refused here, in
// every file that includes the word operations. __FINITE_MATH_ONLY__ is always
// defined, as 0 or 1.
#if defined(__FAST_MATH__) || __FINITE_MATH_ONLY__ || defined(__RECIPROCAL_MATH__) || \
    defined(__ASSOCIATIVE_MATH__)
#error "the word arithmetic needs exact IEEE doubles: no -ffast-math, -Ofast or options they set"
#endif

#endif  // OBJDIGEST_EXACTDOUBLES_H_
