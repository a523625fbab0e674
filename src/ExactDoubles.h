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

#endif  // OBJDIGEST_EXACTDOUBLES_H_
