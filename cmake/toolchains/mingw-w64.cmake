# SPDX-License-Identifier: MIT
# Cross-compiles the 64-bit Windows program on Linux with mingw-w64; the tests run the
# resulting .exe files under wine. The posix thread model is the one GoogleTest builds
# with; the program links it statically, so it needs no runtime DLL.
set(OBJDIGEST_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
