// SPDX-License-Identifier: MIT
// Uses the library of an embedded objdigest, beside functions of its own that carry
// the names of objdigest's procedures: everything of objdigest is in its namespace,
// so both link into one program.
#include <cstdio>
#include <string>
#include <vector>

#include "Module1.h"
#include "Module4.h"

bool FileExists(std::string path) { return !path.empty(); }
bool Main(std::vector<std::string> arguments) { return arguments.empty(); }

int main() {
  const std::string digest = objdigest::Sha1Hex(objdigest::BytesOf("abc"));
  std::puts(digest.c_str());
  // Two arguments: objdigest's Main returns quietly, touching no file.
  const bool quiet = !objdigest::Main({"F", "d"});
  return digest == "A9993E364706816ABA3E25717850C26C9CD0D89D" && quiet && FileExists("x") &&
                 Main({})
             ? 0
             : 1;
}
