// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_FUZZ_FUZZSUPPORT_H_
#define OBJDIGEST_FUZZ_FUZZSUPPORT_H_

#include <cstdio>
#include <cstdlib>

// Require: a property every input must keep; a broken one stops the fuzzer with a crash
// report and the input that broke it.
#define REQUIRE(condition)                                                                     \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "%s:%d: requirement failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (false)

#endif  // OBJDIGEST_FUZZ_FUZZSUPPORT_H_
