# SPDX-License-Identifier: MIT
# Cross-compiles for 64-bit ARM Linux; the tests run under qemu-aarch64.
set(OBJDIGEST_TARGET_TRIPLET aarch64-linux-gnu)
set(OBJDIGEST_TARGET_PROCESSOR aarch64)
set(OBJDIGEST_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
