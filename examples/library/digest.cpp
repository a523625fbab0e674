// Prints the two digest values of a descriptor through objdigest's C++ header.
// usage: digest FIELDS DATA-FILE
#include <objdigest.hpp>

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const objdigest::Digests digests = objdigest::DigestFile(argv[1], argv[2]);
  if (digests.status == objdigest::Status::kFailed) {
    std::cerr << "objdigest: " << digests.message << '\n';
    return 2;
  }
  if (!digests) return 1;
  std::cout << "SHA1D=\"" << digests.dataDigest << "\"\nchecksum=\"" << digests.checksum << "\"\n";
  return 0;
}
