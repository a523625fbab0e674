// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_TESTS_TESTSUPPORT_H_
#define OBJDIGEST_TESTS_TESTSUPPORT_H_

// Fixtures and independent oracles shared by the tests. OpenSSL's libcrypto is a
// test-only dependency (the tool itself never links it); on targets without it
// (OBJDIGEST_TESTS_WITHOUT_LIBCRYPTO) the conventional implementation in
// ReferenceDigest.h stands in, which the other targets hold against libcrypto.

#if !defined(OBJDIGEST_TESTS_WITHOUT_LIBCRYPTO)
#include <openssl/evp.h>
#include <openssl/sha.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "ByteString.h"
#include "ReferenceDigest.h"

namespace testsupport {

using objdigest::ByteString;
using objdigest::BytesOf;

// PatternBytes: 0, 1, ..., 250, 0, 1, ...: a period of 251 bytes, prime and not a
// divisor of 64, so that no two blocks of a message are alike.
inline ByteString PatternBytes(std::size_t length) {
  ByteString bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  return bytes;
}

inline ByteString RandomBytes(std::size_t length, std::uint32_t seed) {
  std::mt19937 generator(seed);
  ByteString bytes(length);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(generator() & 0xFFu);
  return bytes;
}

#if !defined(OBJDIGEST_TESTS_WITHOUT_LIBCRYPTO)
inline std::string OracleSha1Hex(const ByteString& data) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(data.data(), data.size(), digest);
  std::string hex;
  for (const unsigned char byte : digest) {
    hex += "0123456789ABCDEF"[byte >> 4];
    hex += "0123456789ABCDEF"[byte & 0x0F];
  }
  return hex;
}

inline std::string OracleBase64(const ByteString& data) {
  std::string text(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(),
                                      static_cast<int>(data.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

inline std::string OracleSha1Base64(const ByteString& data) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(data.data(), data.size(), digest);
  return OracleBase64(ByteString(digest, digest + SHA_DIGEST_LENGTH));
}
#else
inline std::string OracleSha1Hex(const ByteString& data) {
  std::string hex;
  for (const std::uint8_t byte : reference::Sha1(data)) {
    hex += "0123456789ABCDEF"[byte >> 4];
    hex += "0123456789ABCDEF"[byte & 0x0F];
  }
  return hex;
}

inline std::string OracleBase64(const ByteString& data) {
  return reference::Base64(data.data(), data.size());
}

inline std::string OracleSha1Base64(const ByteString& data) {
  const auto digest = reference::Sha1(data);
  return reference::Base64(digest.data(), digest.size());
}
#endif

// HexBytes: the bytes that hexadecimal text names, two digits each.
inline ByteString HexBytes(std::string_view hex) {
  const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  ByteString bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(digit(hex[i]) * 16 + digit(hex[i + 1])));
  }
  return bytes;
}

// ExpectedResult: the result file's 60 bytes for the given fields and data, from
// the oracle.
inline std::string ExpectedResult(std::string_view fields, const ByteString& data) {
  const std::string dataDigest = OracleSha1Base64(data);
  const std::string checksum =
      OracleSha1Base64(BytesOf(std::string(fields) + "SHA1D" + dataDigest));
  return dataDigest + "\r\n" + checksum + "\r\n";
}

#if !defined(OBJDIGEST_TESTS_WITHOUT_LIBCRYPTO)
// OracleResultOfZeros: ExpectedResult for a data file of `size` zero bytes, from
// libcrypto fed a chunk at a time, for sizes that no buffer of the test holds.
inline std::string OracleResultOfZeros(std::string_view fields, std::uintmax_t size) {
  const std::array<unsigned char, 1 << 16> zeros{};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
  for (std::uintmax_t left = size; left > 0;) {
    const auto part = static_cast<std::size_t>(std::min<std::uintmax_t>(left, zeros.size()));
    EVP_DigestUpdate(context, zeros.data(), part);
    left -= part;
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context, digest.data(), &length);
  EVP_MD_CTX_free(context);
  const std::string dataDigest = OracleBase64(ByteString(digest.data(), digest.data() + length));
  return dataDigest + "\r\n" +
         OracleSha1Base64(BytesOf(std::string(fields) + "SHA1D" + dataDigest)) + "\r\n";
}
#endif  // !OBJDIGEST_TESTS_WITHOUT_LIBCRYPTO

inline std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Quoted: path as a report names it, in single quotes with each backslash doubled
// (the tests' paths hold no other character that a report escapes).
inline std::string Quoted(const std::string& path) {
  std::string quoted = "'";
  for (const char c : path) {
    if (c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

// SparseFile: a file of `size` zero bytes that takes no room on disk.
inline void SparseFile(const std::filesystem::path& path, std::uintmax_t size) {
  WriteFileBytes(path, "");
  std::filesystem::resize_file(path, size);
}

// FreshDirectory: a new empty directory under the system's temporary directory.
inline std::filesystem::path FreshDirectory() {
  std::random_device entropy;
  for (;;) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("objdigest-test-" + std::to_string(entropy()));
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
}

}  // namespace testsupport

#endif  // OBJDIGEST_TESTS_TESTSUPPORT_H_
