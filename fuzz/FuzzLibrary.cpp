// SPDX-License-Identifier: MIT
// The library's C interface on arbitrary field text, data, splits and message sizes.
// The input: two bytes of the field text's length L and one of the split cues' count
// K (modulo 32), one of a message buffer's size M, then the L bytes of the field text,
// the K cues and the data.
//   - objdigest_digest_bytes gives the oracle's result, or status 1 exactly for an
//     empty field text or one that holds '"', ' ', '"';
//   - the data added to an objdigest_hasher in pieces whose sizes are the cues, over
//     and over (an empty piece with NULL data), finished with an M-byte message
//     buffer, gives the one-call status and result and an empty message; so do a
//     second finish with another field text and a memcpy copy of the state;
//   - the reports, cut to M bytes and to their own length and one past it, keep the
//     message rules: NUL-terminated, the longest start of the whole report that fits
//     and ends between UTF-8 characters, nothing written past the buffer, the whole
//     length told: "invalid argument" for a NULL state, and objdigest_digest_file's
//     reports for a path named by the field text in the fuzzer's own directory, once
//     in a directory that does not exist (status 1, no report) and once as a name
//     whose search finds a file but which cannot be opened (status 2, a report that
//     quotes the path).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "../tests/TestSupport.h"
#include "FuzzSupport.h"
#include "objdigest.h"

namespace {

namespace fs = std::filesystem;

constexpr char kJunk = '\x5A';

const fs::path& WorkDirectory() {
  // Never destroyed, so that the exit handler can still read it.
  static const fs::path& directory = *new fs::path([] {
    const fs::path made = testsupport::FreshDirectory();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(WorkDirectory(), ignored);
    });
    return made;
  }());
  return directory;
}

// CharacterEnds: the lengths of the starts of text that end between characters,
// text being well-formed UTF-8 (which every report is: a path's other bytes are
// escaped).
std::vector<std::size_t> CharacterEnds(std::string_view text) {
  std::vector<std::size_t> ends{0};
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    REQUIRE(lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4));
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    REQUIRE(at + length <= text.size());
    for (std::size_t i = 1; i < length; ++i) {
      REQUIRE((static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80);
    }
    at += length;
    ends.push_back(at);
  }
  return ends;
}

// Call: a call of the interface given its message buffer and size; its status.
template <typename Call>
int WithMessage(const Call& call, std::size_t size, std::string& message, std::size_t& length) {
  std::vector<char> buffer(size + 1, kJunk);
  length = 987654321;
  const int status = call(size == 0 ? nullptr : buffer.data(), size, &length);
  REQUIRE(buffer[size] == kJunk);  // nothing past the buffer
  message = size == 0 ? std::string() : std::string(buffer.data(), std::strlen(buffer.data()));
  if (size > 0) REQUIRE(message.size() < size);
  return status;
}

// CheckMessages: the call's report, whole and cut to each size, by the message rules;
// the call's status must be the same every time. Returns the whole report.
template <typename Call>
std::string CheckMessages(const Call& call, int status, std::size_t size) {
  std::string whole;
  std::size_t length = 0;
  REQUIRE(WithMessage(call, 1 << 16, whole, length) == status);
  REQUIRE(length == whole.size());
  const std::vector<std::size_t> ends = CharacterEnds(whole);
  for (const std::size_t room : {size, whole.size(), whole.size() + 1, whole.size() + 2}) {
    std::string cut;
    REQUIRE(WithMessage(call, room, cut, length) == status);
    REQUIRE(length == whole.size());
    if (room == 0) continue;
    std::size_t longest = 0;
    for (const std::size_t end : ends) {
      if (end <= room - 1) longest = end;
    }
    REQUIRE(cut == whole.substr(0, longest));
  }
  return whole;
}

// Usable: the field's check, as the header states it.
bool Usable(std::string_view fields) {
  return !fields.empty() && fields.find("\" \"") == std::string_view::npos;
}

struct Outcome {
  int status;
  std::string result;
};

Outcome OneCall(std::string_view fields, const std::uint8_t* data, std::size_t size) {
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  result.fill(kJunk);
  const int status = objdigest_digest_bytes(fields.data(), fields.size(), data, size, result.data(),
                                            nullptr, 0, nullptr);
  return {status, std::string(result.data())};
}

// Finish: objdigest_hasher_finish with an M-byte message buffer, which must stay empty.
Outcome Finish(const objdigest_hasher& hasher, std::string_view fields, std::size_t m) {
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  result.fill(kJunk);
  std::string message;
  std::size_t length = 0;
  const int status = WithMessage(
      [&](char* buffer, std::size_t room, std::size_t* told) {
        return objdigest_hasher_finish(&hasher, fields.data(), fields.size(), result.data(), buffer,
                                       room, told);
      },
      m, message, length);
  REQUIRE(message.empty() && length == 0);
  return {status, std::string(result.data())};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size < 4) return 0;
  std::size_t at = 4;
  const std::size_t fieldsSize =
      std::min<std::size_t>(input[0] | std::size_t{input[1]} << 8, size - at);
  const std::size_t cueCount = std::min<std::size_t>(input[2] % 32, size - at - fieldsSize);
  const std::size_t m = input[3];
  const std::string fields(reinterpret_cast<const char*>(input) + at, fieldsSize);
  at += fieldsSize;
  const std::uint8_t* cues = input + at;
  at += cueCount;
  const std::uint8_t* data = input + at;
  const std::size_t dataSize = size - at;

  // One call, against the oracle.
  const Outcome one = OneCall(fields, data, dataSize);
  if (Usable(fields)) {
    REQUIRE(one.status == OBJDIGEST_WRITTEN);
    REQUIRE(one.result ==
            testsupport::ExpectedResult(fields, objdigest::ByteString(data, data + dataSize)));
  } else {
    REQUIRE(one.status == OBJDIGEST_QUIET && one.result.empty());
  }

  // The same data in pieces.
  objdigest_hasher hasher;
  REQUIRE(objdigest_hasher_init(&hasher) == OBJDIGEST_WRITTEN);
  for (std::size_t done = 0, cue = 0; done < dataSize; ++cue) {
    const std::size_t piece =
        cueCount == 0 ? dataSize : std::min<std::size_t>(cues[cue % cueCount], dataSize - done);
    REQUIRE(objdigest_hasher_update(&hasher, piece == 0 ? nullptr : data + done, piece) ==
            OBJDIGEST_WRITTEN);
    done += piece;
    if (piece == 0) {  // the split moves on after an empty piece
      REQUIRE(objdigest_hasher_update(&hasher, data + done, 1) == OBJDIGEST_WRITTEN);
      done += 1;
    }
  }
  const Outcome pieces = Finish(hasher, fields, m);
  REQUIRE(pieces.status == one.status && pieces.result == one.result);
  const std::string other = "Size=\"" + std::to_string(dataSize) + "\"";
  REQUIRE(Finish(hasher, other, m).result == OneCall(other, data, dataSize).result);
  objdigest_hasher copy;
  std::memcpy(&copy, &hasher, sizeof copy);
  const Outcome copied = Finish(copy, fields, m);
  REQUIRE(copied.status == one.status && copied.result == one.result);

  // The reports.
  std::array<char, OBJDIGEST_RESULT_SIZE> result;
  const std::string invalid = CheckMessages(
      [&](char* buffer, std::size_t room, std::size_t* told) {
        return objdigest_hasher_finish(nullptr, fields.data(), fields.size(), result.data(), buffer,
                                       room, told);
      },
      OBJDIGEST_FAILED, m);
  REQUIRE(invalid == "invalid argument" && result[0] == '\0');

  // A name of up to 60 bytes from the field text: no separator, NUL, wildcard or
  // quotation mark (a path that holds '"', ' ', '"' is unusable).
  std::string name = fields.substr(0, 60);
  for (char& c : name) {
    if (c == '/' || c == '\0' || c == '*' || c == '?' || c == '"') c = '_';
  }
  if (name.empty() || name == "." || name == "..") name = "x";
  const fs::path& directory = WorkDirectory();
  const std::string missing = (directory / "missing" / name).string();
  const std::string none = CheckMessages(
      [&](char* buffer, std::size_t room, std::size_t* told) {
        return objdigest_digest_file("F", 1, missing.c_str(), result.data(), buffer, room, told);
      },
      OBJDIGEST_QUIET, m);
  REQUIRE(none.empty() && result[0] == '\0');
  // The search for name* finds namec; name* itself cannot be opened.
  const fs::path found = directory / (name + "c");
  testsupport::WriteFileBytes(found, "x");
  const std::string wildcard = (directory / (name + "*")).string();
  const std::string report = CheckMessages(
      [&](char* buffer, std::size_t room, std::size_t* told) {
        return objdigest_digest_file("F", 1, wildcard.c_str(), result.data(), buffer, room, told);
      },
      OBJDIGEST_FAILED, m);
  REQUIRE(report.rfind("cannot open '", 0) == 0 && result[0] == '\0');
  fs::remove(found);
  return 0;
}
