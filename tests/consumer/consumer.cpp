// SPDX-License-Identifier: MIT
// Uses the library of an embedded objdigest.
#include <cstdio>

#include "Module4.h"

int main() {
  const std::string digest = Sha1Hex(BytesOf("abc"));
  std::puts(digest.c_str());
  return digest == "A9993E364706816ABA3E25717850C26C9CD0D89D" ? 0 : 1;
}
