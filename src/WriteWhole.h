// SPDX-License-Identifier: MIT
#ifndef OBJDIGEST_WRITEWHOLE_H_
#define OBJDIGEST_WRITEWHOLE_H_

// The loop that writes a buffer whole through a system's write call, apart from that
// call, so that both systems share it and the tests can give it a call that writes
// nothing.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "Failure.h"

namespace objdigest {

// WriteWhole: writes all of bytes to the file at path through put(data, count), a
// call that writes at most count bytes from data, returns how many it wrote, and
// throws its own failures. No call asks for more than `most` bytes. A call that
// writes nothing of a non-empty piece is a failure at once, "the write made no
// progress": trying again could spin for ever.
template <typename Put>
void WriteWhole(std::string_view bytes, std::size_t most, const std::string& path, Put put) {
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t want = std::min(most, bytes.size() - done);
    const std::size_t wrote = put(bytes.data() + done, want);
    if (wrote == 0) {
      throw FileFailure(FailureReason::kOther, "cannot write", path, "the write made no progress");
    }
    done += std::min(wrote, want);
  }
}

}  // namespace objdigest

#endif  // OBJDIGEST_WRITEWHOLE_H_
