// Prints the two digest values of a descriptor through objdigest's C++ header.
// usage: digest FIELDS DATA-FILE
// On Windows it reads the wide command line (wmain; mingw-w64 builds it with
// -municode), so that a path holding any character reaches the library whole, and
// passes the field in the ANSI code page, as objdigest.exe hashes it.
#include <objdigest.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#ifdef _WIN32
#include <windows.h>
#endif

// Print: the outcome of a call, and objdigest's exit status for it.
static int Print(const objdigest::Digests& digests) {
  if (digests.status == objdigest::Status::kFailed) {
    std::cerr << "objdigest: " << digests.message << '\n';
    return 2;
  }
  if (!digests) return 1;
  std::cout << "SHA1D=\"" << digests.dataDigest << "\"\nchecksum=\"" << digests.checksum << "\"\n";
  return 0;
}

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const int size = WideCharToMultiByte(CP_ACP, 0, argv[1], -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return 2;
  std::string fields(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, argv[1], -1, fields.data(), size, nullptr, nullptr);
  fields.resize(static_cast<std::size_t>(size) - 1);  // without the NUL
  return Print(objdigest::DigestFile(fields, std::filesystem::path(argv[2])));
}
#else
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  return Print(objdigest::DigestFile(argv[1], argv[2]));
}
#endif
