# SPDX-License-Identifier: MIT
# Cross-compiles for big-endian IBM Z Linux; the tests run under qemu-s390x.
set(OBJDIGEST_TARGET_TRIPLET s390x-linux-gnu)
set(OBJDIGEST_TARGET_PROCESSOR s390x)
set(OBJDIGEST_DEBIAN_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
