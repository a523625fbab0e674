// SPDX-License-Identifier: MIT
// A program of the embedding project that uses objdigest's word operations.
#include <cstdio>
#include <string>

#include "Module4.h"

int main() {
  const std::string digest = objdigest::Sha1Hex(objdigest::BytesOf("abc"));
  std::puts(digest.c_str());
  return digest == "A9993E364706816ABA3E25717850C26C9CD0D89D" ? 0 : 1;
}
