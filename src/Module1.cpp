#include "Module1.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "ByteString.h"
#include "Module2.h"
#include "Module3.h"
#include "Module4.h"
#include "Platform.h"

namespace {

// The arguments are separated by quotation mark, blank, quotation mark.
constexpr std::string_view kDelimiter = "\" \"";
constexpr std::size_t kArgumentCount = 3;
constexpr std::size_t kFieldText = 0, kInputPath = 1, kOutputPath = 2;
// The descriptor's name for the data digest, put between the fields and the digest.
constexpr std::string_view kDataDigestTag = "SHA1D";
constexpr std::string_view kLineEnd = "\r\n";
// Reads go in pieces of this size, which every C runtime's fread takes in one call.
constexpr std::size_t kReadChunk = std::size_t{1} << 26;

// SplitText: the pieces of text between occurrences of delimiter, found from the left
// and never overlapping; a text without one is one piece, an empty text none.
std::vector<std::string> SplitText(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(delimiter, start)) != std::string_view::npos;
       start = at + delimiter.size()) {
    pieces.emplace_back(text.substr(start, at - start));
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

// ReadWholeFile: every byte of the file at path, read in binary mode as many bytes as
// the file's length says. The file is closed when this returns.
ByteString ReadWholeFile(const std::string& path) {
  errno = 0;
  const auto closeFile = [](std::FILE* file) { std::fclose(file); };
  const std::unique_ptr<std::FILE, decltype(closeFile)> file(std::fopen(path.c_str(), "rb"),
                                                             closeFile);
  if (!file) {
    throw std::system_error(errno, std::generic_category(), "cannot open '" + path + "'");
  }
  const std::uint64_t length = OpenFileLength(file.get());
  ByteString content;
  if (length > content.max_size()) throw std::length_error("data file too large: '" + path + "'");
  content.resize(static_cast<std::size_t>(length));
  for (std::size_t done = 0; done < content.size();) {
    const std::size_t want = std::min(kReadChunk, content.size() - done);
    const std::size_t got = std::fread(content.data() + done, 1, want, file.get());
    if (got != want) {
      if (std::ferror(file.get())) {
        throw std::system_error(errno, std::generic_category(), "cannot read '" + path + "'");
      }
      throw std::runtime_error("cannot read '" + path + "': the file became shorter");
    }
    done += got;
  }
  return content;
}

// DigestBase64: the base64 text of the SHA-1 digest of bytes, one unbroken line.
std::string DigestBase64(const ByteString& bytes) {
  return Base64Encode(HexToBytes(Sha1Hex(bytes)), 0);
}

}  // namespace

bool Main(const std::string& argumentText) {
  if (argumentText.empty()) return false;
  // The first and last characters are the outer quotation marks; they are cut
  // unchecked, so the text must have two.
  if (argumentText.size() < 2) {
    throw std::invalid_argument("invalid argument: a command line of one character");
  }
  std::vector<std::string> arguments =
      SplitText(std::string_view(argumentText).substr(1, argumentText.size() - 2), kDelimiter);
  if (arguments.size() != kArgumentCount) return false;
  if (std::any_of(arguments.begin(), arguments.end(),
                  [](const std::string& argument) { return argument.empty(); })) {
    return false;
  }
  if (!FileExists(arguments[kInputPath])) return false;

  // The content is released, and the data file closed, before the result is written.
  const std::string dataDigest = DigestBase64(ReadWholeFile(arguments[kInputPath]));
  std::string& fields = arguments[kFieldText];
  fields += kDataDigestTag;
  fields += dataDigest;
  const std::string checksum = DigestBase64(BytesOf(fields));

  std::string result = dataDigest;
  result += kLineEnd;
  result += checksum;
  WriteOutputFile(arguments[kOutputPath], result);
  return true;
}
