// SPDX-License-Identifier: MIT
// The library's C interface (objdigest.h) over the program's own procedures: the same
// checks, digests and failure reports as Main, with the result handed back instead of
// written to a file.

#include "objdigest.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "Failure.h"
#include "LibraryHasher.h"
#include "Module1.h"
#include "Module2.h"
#include "Module3.h"
#include "Module4.h"
#include "Platform.h"
#include "Sha1Dispatch.h"
#include "Text.h"

namespace objdigest {

namespace {

constexpr std::size_t kLineChars = OBJDIGEST_LINE_SIZE - 1;
constexpr std::size_t kResultBytes = OBJDIGEST_RESULT_SIZE - 1;
static_assert(kResultBytes == 2 * (kLineChars + 2), "two lines, each ended by CR LF");
static_assert(kLineChars == kDigestLineChars, "a line is a digest in base64");

// The report for a call that broke the interface's rules on its arguments.
constexpr std::string_view kInvalidArgument = "invalid argument";
#ifdef _WIN32
// The report for a UTF-8 path that is not UTF-8, which names no file: any wide form of
// it would be another byte string's too.
constexpr std::string_view kPathNotUtf8 = "invalid argument: the path is not UTF-8";
#endif

// Reported: runs work, which gives the text to hand back or nothing for a quiet
// return, and gives its status; `report` takes the report (an empty one unless the
// status is OBJDIGEST_FAILED), while a failure is still at hand, worded as the program
// words it (Entry.cpp), and `told` what the failure tells beside it. Nothing escapes.
template <typename Work, typename Report>
int Reported(const Work& work, std::string& text, const Report& report,
             ToldFailure& told) noexcept {
  told = {FailureReason::kNone, 0};
  try {
    std::optional<std::string> given;
    WithoutErrorDialogs([&] { given = work(); });
    report(std::string_view());
    if (!given) return OBJDIGEST_QUIET;
    text = std::move(*given);
    return OBJDIGEST_WRITTEN;
  } catch (...) {
    report(HandledFailureText());
    told = HandledFailureTold();
  }
  return OBJDIGEST_FAILED;
}

static_assert(static_cast<int>(FailureReason::kNone) == OBJDIGEST_REASON_NONE &&
                  static_cast<int>(FailureReason::kInvalidArgument) ==
                      OBJDIGEST_REASON_INVALID_ARGUMENT &&
                  static_cast<int>(FailureReason::kPathNotUtf8) == OBJDIGEST_REASON_PATH_NOT_UTF8 &&
                  static_cast<int>(FailureReason::kCannotSearch) == OBJDIGEST_REASON_CANNOT_SEARCH &&
                  static_cast<int>(FailureReason::kCannotOpen) == OBJDIGEST_REASON_CANNOT_OPEN &&
                  static_cast<int>(FailureReason::kCannotRead) == OBJDIGEST_REASON_CANNOT_READ &&
                  static_cast<int>(FailureReason::kNotOrdinaryFile) ==
                      OBJDIGEST_REASON_NOT_ORDINARY_FILE &&
                  static_cast<int>(FailureReason::kBecameShorter) ==
                      OBJDIGEST_REASON_BECAME_SHORTER &&
                  static_cast<int>(FailureReason::kChangedWhileRead) ==
                      OBJDIGEST_REASON_CHANGED_WHILE_READ &&
                  static_cast<int>(FailureReason::kOutOfMemory) == OBJDIGEST_REASON_OUT_OF_MEMORY &&
                  static_cast<int>(FailureReason::kOther) == OBJDIGEST_REASON_OTHER,
              "the header's reasons are the failures' own");

// OutcomeUsable: whether outcome is NULL or holds at least the first release's
// members; a smaller one makes the call an invalid argument.
bool OutcomeUsable(const objdigest_outcome* outcome) noexcept {
  return outcome == nullptr || outcome->size >= OBJDIGEST_OUTCOME_MIN_SIZE;
}

// PutOutcome: the status and what the failure told into *outcome, each member only
// where it lies wholly within the caller's size.
void PutOutcome(objdigest_outcome* outcome, int status, const ToldFailure& told) noexcept {
  if (outcome == nullptr) return;
  const std::size_t size = outcome->size;
  const auto fits = [size](std::size_t offset, std::size_t bytes) { return offset + bytes <= size; };
  if (fits(offsetof(objdigest_outcome, status), sizeof outcome->status)) outcome->status = status;
  if (fits(offsetof(objdigest_outcome, reason), sizeof outcome->reason)) {
    outcome->reason = static_cast<int>(told.reason);
  }
  if (fits(offsetof(objdigest_outcome, system_error), sizeof outcome->system_error)) {
    outcome->system_error = told.systemError;
  }
}

// Utf8CutAt: the longest start of text that fits `room` bytes and ends where a UTF-8
// character ends.
std::size_t Utf8CutAt(std::string_view text, std::size_t room) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = Utf8CharLength(text, at);
    if (at + length > room) break;
    at += length;
  }
  return at;
}

#ifdef _WIN32
// Utf16CutAt: the same for UTF-16 text: a surrogate pair stays whole.
std::size_t Utf16CutAt(std::u16string_view text, std::size_t room) {
  if (text.size() <= room) return text.size();
  const auto isHigh = [](char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; };
  const auto isLow = [](char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; };
  return room > 0 && isHigh(text[room - 1]) && isLow(text[room]) ? room - 1 : room;
}
#endif

// PutMessage: text into a caller's buffer of `size` units by the header's rules: cut
// at a character's end, NUL-terminated, the whole length in *length.
template <typename Unit, typename Text>
void PutMessage(const Text& text, std::size_t cut, Unit* message, std::size_t size,
                std::size_t* length) noexcept {
  if (length != nullptr) *length = text.size();
  if (message == nullptr || size == 0) return;
  std::copy_n(text.data(), cut, message);
  message[cut] = Unit{0};
}

void PutUtf8Message(std::string_view text, char* message, std::size_t size,
                    std::size_t* length) noexcept {
  PutMessage(text, size == 0 ? 0 : Utf8CutAt(text, size - 1), message, size, length);
}

// RangeValid: whether count bytes at bytes can be an object of the caller's, which
// they are read as: none but an empty one at NULL, none larger than PTRDIFF_MAX bytes
// (no C or C++ object is), and none that runs past the end of the address space.
bool RangeValid(const void* bytes, std::size_t count) {
  if (count == 0) return true;
  const auto start = reinterpret_cast<std::uintptr_t>(bytes);
  return bytes != nullptr && count <= static_cast<std::size_t>(PTRDIFF_MAX) &&
         count <= UINTPTR_MAX - start;
}

// ArgumentsValid: whether the buffers that a call was given are usable.
bool ArgumentsValid(const char* fields, std::size_t fieldsSize, const void* result,
                    const void* message, std::size_t messageSize) {
  return result != nullptr && RangeValid(fields, fieldsSize) &&
         (message != nullptr || messageSize == 0);
}

// FieldText: the caller's field bytes, where they stand: a field text of any size is
// hashed without a copy.
std::string_view FieldText(const char* fields, std::size_t fieldsSize) {
  return fieldsSize == 0 ? std::string_view() : std::string_view(fields, fieldsSize);
}

// ResultOf: Main's checks and digests for the fields and the data file at path, its
// result as the result file holds it; nothing for a quiet return.
std::optional<std::string> ResultOf(std::string_view fields, const std::string& path) {
  if (!IsUsableArgument(fields) || !IsUsableArgument(path) || !FileExists(path)) {
    return std::nullopt;
  }
  const std::string dataDigest = DataFileDigest(path);
  return ResultItem(fields, dataDigest);
}

// PutResult: the result's bytes and a NUL, or an empty text when there is none.
void PutResult(int status, const std::string& text, char* result) noexcept {
  if (status == OBJDIGEST_WRITTEN && text.size() == kResultBytes) {
    std::memcpy(result, text.data(), kResultBytes);
    result[kResultBytes] = '\0';
  } else {
    result[0] = '\0';
  }
}

// Answered: Reported's run of work, its status returned, its result put in the
// caller's result buffer and its outcome in *outcome.
template <typename Work, typename Report>
int Answered(const Work& work, char* result, const Report& report,
             objdigest_outcome* outcome) noexcept {
  std::string text;
  ToldFailure told;
  const int status = Reported(work, text, report, told);
  PutResult(status, text, result);
  PutOutcome(outcome, status, told);
  return status;
}

// ResultForFields: the result for the caller's field text and the data digest line
// that dataDigest() gives; nothing for a field text that is not usable.
template <typename DataDigest>
std::optional<std::string> ResultForFields(const char* fields, std::size_t fieldsSize,
                                           const DataDigest& dataDigest) {
  const std::string_view fieldText = FieldText(fields, fieldsSize);
  if (!IsUsableArgument(fieldText)) return std::nullopt;
  return ResultItem(fieldText, dataDigest());
}

// DigestFile: objdigest_digest_file for the UTF-8 path that path() gives.
template <typename Path, typename Report>
int DigestFile(const char* fields, std::size_t fieldsSize, const Path& path, char* result,
               const Report& report, objdigest_outcome* outcome) noexcept {
  return Answered([&] { return ResultOf(FieldText(fields, fieldsSize), path()); }, result,
                  report, outcome);
}

// Refused: a call refused before any work, for `reason`, with `text` as its report.
template <typename Report>
int Refused(FailureReason reason, std::string_view text, char* result, const Report& report,
            objdigest_outcome* outcome) noexcept {
  if (result != nullptr) result[0] = '\0';
  report(text);
  if (OutcomeUsable(outcome)) PutOutcome(outcome, OBJDIGEST_FAILED, {reason, 0});
  return OBJDIGEST_FAILED;
}

// DigestFileCall: objdigest_digest_file, the outcome told in *outcome when it is not
// NULL; DigestBytesCall and DigestFileWideCall likewise for the others.
int DigestFileCall(const char* fields, size_t fields_size, const char* data_path, char* result,
                   char* message, size_t message_size, size_t* message_length,
                   objdigest_outcome* outcome) noexcept {
  const auto report = [&](std::string_view text) {
    PutUtf8Message(text, message, message_size, message_length);
  };
  if (!ArgumentsValid(fields, fields_size, result, message, message_size) ||
      !OutcomeUsable(outcome)) {
    return Refused(FailureReason::kInvalidArgument, kInvalidArgument, result, report, outcome);
  }
#ifdef _WIN32
  if (data_path != nullptr && !IsWindowsUtf8(data_path)) {
    return Refused(FailureReason::kPathNotUtf8, kPathNotUtf8, result, report, outcome);
  }
#endif
  return DigestFile(
      fields, fields_size, [data_path] { return std::string(data_path ? data_path : ""); },
      result, report, outcome);
}

int DigestBytesCall(const char* fields, size_t fields_size, const void* data, size_t data_size,
                    char* result, char* message, size_t message_size, size_t* message_length,
                    objdigest_outcome* outcome) noexcept {
  const auto report = [&](std::string_view text) {
    PutUtf8Message(text, message, message_size, message_length);
  };
  if (!ArgumentsValid(fields, fields_size, result, message, message_size) ||
      !RangeValid(data, data_size) || !OutcomeUsable(outcome)) {
    return Refused(FailureReason::kInvalidArgument, kInvalidArgument, result, report, outcome);
  }
  return Answered(
      [&] {
        return ResultForFields(fields, fields_size, [&] {
          return DataBytesDigest(static_cast<const std::uint8_t*>(data), data_size);
        });
      },
      result, report, outcome);
}

#ifdef _WIN32
int DigestFileWideCall(const char* fields, size_t fields_size, const wchar_t* data_path,
                       char* result, wchar_t* message, size_t message_size,
                       size_t* message_length, objdigest_outcome* outcome) noexcept {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");
  const auto report = [&](std::string_view text) {
    const auto put = [&](std::u16string_view wide) {
      const std::size_t cut = message_size == 0 ? 0 : Utf16CutAt(wide, message_size - 1);
      PutMessage(wide, cut, reinterpret_cast<char16_t*>(message), message_size, message_length);
    };
    try {
      put(Utf8ToUtf16(text));
    } catch (...) {
      // Only memory for the conversion can run out here.
      put(u"out of memory");
    }
  };
  if (!ArgumentsValid(fields, fields_size, result, message, message_size) ||
      !OutcomeUsable(outcome)) {
    return Refused(FailureReason::kInvalidArgument, kInvalidArgument, result, report, outcome);
  }
  return DigestFile(
      fields, fields_size,
      [data_path] {
        return data_path == nullptr ? std::string()
                                    : Utf16ToUtf8(reinterpret_cast<const char16_t*>(data_path));
      },
      result, report, outcome);
}
#endif

}  // namespace

}  // namespace objdigest

extern "C" {

OBJDIGEST_API int OBJDIGEST_CALL objdigest_digest_file(const char* fields, size_t fields_size,
                                                       const char* data_path, char* result,
                                                       char* message, size_t message_size,
                                                       size_t* message_length) {
  return objdigest::DigestFileCall(fields, fields_size, data_path, result, message, message_size,
                                   message_length, nullptr);
}

OBJDIGEST_API int OBJDIGEST_CALL objdigest_digest_file_ex(const char* fields, size_t fields_size,
                                                          const char* data_path, char* result,
                                                          char* message, size_t message_size,
                                                          size_t* message_length,
                                                          objdigest_outcome* outcome) {
  return objdigest::DigestFileCall(fields, fields_size, data_path, result, message, message_size,
                                   message_length, outcome);
}

OBJDIGEST_API int OBJDIGEST_CALL objdigest_digest_bytes(const char* fields, size_t fields_size,
                                                        const void* data, size_t data_size,
                                                        char* result, char* message,
                                                        size_t message_size,
                                                        size_t* message_length) {
  return objdigest::DigestBytesCall(fields, fields_size, data, data_size, result, message,
                                    message_size, message_length, nullptr);
}

OBJDIGEST_API int OBJDIGEST_CALL objdigest_digest_bytes_ex(const char* fields, size_t fields_size,
                                                           const void* data, size_t data_size,
                                                           char* result, char* message,
                                                           size_t message_size,
                                                           size_t* message_length,
                                                           objdigest_outcome* outcome) {
  return objdigest::DigestBytesCall(fields, fields_size, data, data_size, result, message,
                                    message_size, message_length, outcome);
}

OBJDIGEST_API int OBJDIGEST_CALL objdigest_checksum_line(const char* fields, size_t fields_size,
                                                         const char* data_digest,
                                                         char* checksum) {
  using namespace objdigest;
  if (checksum == nullptr) return OBJDIGEST_FAILED;
  checksum[0] = '\0';
  if (data_digest == nullptr || !RangeValid(fields, fields_size)) return OBJDIGEST_FAILED;
  std::string text;
  ToldFailure told;
  const int status = Reported(
      [&]() -> std::optional<std::string> {
        const std::string_view fieldText = FieldText(fields, fields_size);
        if (!IsUsableArgument(fieldText)) return std::nullopt;
        return ChecksumDigest(fieldText, std::string_view(data_digest, kLineChars));
      },
      text, [](std::string_view) {}, told);
  if (status == OBJDIGEST_WRITTEN && text.size() == kLineChars) {
    std::memcpy(checksum, text.data(), kLineChars);
    checksum[kLineChars] = '\0';
  }
  return status;
}

OBJDIGEST_API const char* OBJDIGEST_CALL objdigest_version_text(void) {
  return OBJDIGEST_VERSION_TEXT;
}

OBJDIGEST_API unsigned long OBJDIGEST_CALL objdigest_version_number(void) {
  return OBJDIGEST_VERSION_NUMBER;
}

#ifdef _WIN32
OBJDIGEST_API int OBJDIGEST_CALL objdigest_digest_file_w(const char* fields, size_t fields_size,
                                                         const wchar_t* data_path, char* result,
                                                         wchar_t* message, size_t message_size,
                                                         size_t* message_length) {
  return objdigest::DigestFileWideCall(fields, fields_size, data_path, result, message,
                                       message_size, message_length, nullptr);
}

OBJDIGEST_API int OBJDIGEST_CALL objdigest_digest_file_w_ex(const char* fields,
                                                            size_t fields_size,
                                                            const wchar_t* data_path,
                                                            char* result, wchar_t* message,
                                                            size_t message_size,
                                                            size_t* message_length,
                                                            objdigest_outcome* outcome) {
  return objdigest::DigestFileWideCall(fields, fields_size, data_path, result, message,
                                       message_size, message_length, outcome);
}
#endif

}  // extern "C"

// The incremental digest: a Sha1Digest in the caller's objdigest_hasher, behind a
// mark that tells a started state from one that was never started or that refuses.

namespace objdigest {

namespace {

// HasherState: the bytes of objdigest_hasher as this library lays them out. The
// digest is copied out and back, so that a state at any address, a copy included,
// serves.
struct HasherState {
  std::uint32_t mark;
  Sha1Digest digest;
};
static_assert(FitsSha1DigestRoom<Sha1Digest>, "a digest in progress fits objdigest_hasher");
static_assert(sizeof(std::uint32_t) + kSha1DigestRoom <= OBJDIGEST_HASHER_SIZE &&
                  sizeof(HasherState) <= OBJDIGEST_HASHER_SIZE,
              "the library's record and the digest's room fill no more than the state");
static_assert(sizeof(objdigest_hasher) == OBJDIGEST_HASHER_SIZE && alignof(objdigest_hasher) == 8,
              "one layout of objdigest_hasher on every system");
static_assert(std::is_trivially_copyable_v<HasherState>);

// The marks: a started state, and one that was given NULL data for bytes to add.
constexpr std::uint32_t kStarted = 0x6F64686Du, kRefusing = 0x6F646852u;

// StartedState: the state in hasher when it was started and refuses nothing.
std::optional<HasherState> StartedState(const objdigest_hasher* hasher) noexcept {
  if (hasher == nullptr) return std::nullopt;
  HasherState state;
  std::memcpy(&state, hasher->opaque.bytes, sizeof state);
  if (state.mark != kStarted || state.digest.pendingBytes >= kSha1BlockBytes) return std::nullopt;
  return state;
}

void PutState(const HasherState& state, objdigest_hasher* hasher) noexcept {
  std::memcpy(hasher->opaque.bytes, &state, sizeof state);
}

// FinishHasher: objdigest_hasher_finish, the outcome told in *outcome when it is not
// NULL.
int FinishHasher(const objdigest_hasher* hasher, const char* fields, size_t fields_size,
                 char* result, char* message, size_t message_size, size_t* message_length,
                 objdigest_outcome* outcome) noexcept {
  const auto report = [&](std::string_view text) {
    PutUtf8Message(text, message, message_size, message_length);
  };
  std::optional<HasherState> state = StartedState(hasher);
  if (!ArgumentsValid(fields, fields_size, result, message, message_size) || !state ||
      !OutcomeUsable(outcome)) {
    return Refused(FailureReason::kInvalidArgument, kInvalidArgument, result, report, outcome);
  }
  return Answered(
      [&] {
        return ResultForFields(fields, fields_size, [&] {
          // Finished in the copy: the caller's state stays as it was.
          return Base64Encode(HexToBytes(Sha1Finish(state->digest)), 0);
        });
      },
      result, report, outcome);
}

}  // namespace

int StartHasherWith(objdigest_hasher* hasher, Sha1Build build) noexcept {
  if (hasher == nullptr) return OBJDIGEST_FAILED;
  try {
    std::memset(hasher->opaque.bytes, 0, sizeof hasher->opaque.bytes);
    PutState(HasherState{kStarted, Sha1Begin(build)}, hasher);
    return OBJDIGEST_WRITTEN;
  } catch (...) {
    return OBJDIGEST_FAILED;
  }
}

}  // namespace objdigest

extern "C" {

OBJDIGEST_API int OBJDIGEST_CALL objdigest_hasher_init(objdigest_hasher* hasher) {
  return objdigest::StartHasherWith(hasher, objdigest::FastestSha1Build());
}

OBJDIGEST_API int OBJDIGEST_CALL objdigest_hasher_update(objdigest_hasher* hasher, const void* data,
                                                         size_t size) {
  using namespace objdigest;
  std::optional<HasherState> state = StartedState(hasher);
  if (!state) return OBJDIGEST_FAILED;
  if (data == nullptr && size > 0) {
    state->mark = kRefusing;
    PutState(*state, hasher);
    return OBJDIGEST_FAILED;
  }
  if (size == 0) return OBJDIGEST_WRITTEN;
  // Sha1Add allocates nothing and fails only for a build that this target lacks,
  // which no started state holds.
  try {
    Sha1Add(state->digest, static_cast<const std::uint8_t*>(data), size);
  } catch (...) {
    return OBJDIGEST_FAILED;
  }
  PutState(*state, hasher);
  return OBJDIGEST_WRITTEN;
}

OBJDIGEST_API int OBJDIGEST_CALL objdigest_hasher_finish(const objdigest_hasher* hasher,
                                                         const char* fields, size_t fields_size,
                                                         char* result, char* message,
                                                         size_t message_size,
                                                         size_t* message_length) {
  return objdigest::FinishHasher(hasher, fields, fields_size, result, message, message_size,
                                 message_length, nullptr);
}

OBJDIGEST_API int OBJDIGEST_CALL objdigest_hasher_finish_ex(const objdigest_hasher* hasher,
                                                            const char* fields,
                                                            size_t fields_size, char* result,
                                                            char* message, size_t message_size,
                                                            size_t* message_length,
                                                            objdigest_outcome* outcome) {
  return objdigest::FinishHasher(hasher, fields, fields_size, result, message, message_size,
                                 message_length, outcome);
}

}  // extern "C"
