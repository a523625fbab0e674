# SPDX-License-Identifier: MIT
# Cross-compiles the 32-bit Windows program on Linux with mingw-w64; the tests run
# under 32-bit wine. Doubles are computed with SSE2, never the x87 unit's excess
# precision, which the word arithmetic cannot tolerate.
set(OBJDIGEST_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
