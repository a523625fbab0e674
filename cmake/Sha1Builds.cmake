# SPDX-License-Identifier: MIT
# The digest's lane builds: on AArch64 the AdvSIMD build, which every ARMv8-A processor
# runs, and on x86 the SSE2, SSE4.1 and AVX2 builds, chosen at run time.
set(OBJDIGEST_SHA1_ADVSIMD OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(OBJDIGEST_SHA1_ADVSIMD ON)
  target_sources(objdigest_tool PRIVATE src/Sha1LanesAdvSimd.cpp)
  target_compile_definitions(objdigest_tool PRIVATE OBJDIGEST_SHA1_ADVSIMD)
endif()

# The x86 builds are x86 code, for 64-bit and 32-bit x86, with GCC's and Clang's target
# attributes. The build chosen
# is the fastest that the processor runs, read from glibc's table where the C library
# has it and from the compiler's runtime elsewhere (src/ProcessorFeatures.h); the
# tests link the other reader too (OBJDIGEST_OTHER_FEATURES_SOURCE), so that both are
# tested on every processor model. A Linux program that linked the compiler's reader
# would pay its CPUID instructions at every start.
set(OBJDIGEST_SHA1_LANES OFF)
set(OBJDIGEST_GLIBC_CPU_FEATURES OFF)
set(OBJDIGEST_OTHER_FEATURES_SOURCE "")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x86|i[3-6]86)$"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(OBJDIGEST_SHA1_LANES ON)
  target_sources(objdigest_tool PRIVATE src/Sha1Lanes.cpp)
  target_compile_definitions(objdigest_tool PRIVATE OBJDIGEST_SHA1_LANES)
  if(NOT WIN32)
    include(CheckCXXSourceCompiles)
    check_cxx_source_compiles([[
#define _Bool bool
#include <sys/platform/x86.h>
int main() { return CPU_FEATURE_ACTIVE(SSE4_1) ? 0 : 1; }
]] OBJDIGEST_HAVE_GLIBC_CPU_FEATURES)
    if(OBJDIGEST_HAVE_GLIBC_CPU_FEATURES)
      set(OBJDIGEST_GLIBC_CPU_FEATURES ON)
    endif()
    # Checked at every configure, so that an embedding build's cache holds nothing
    # of objdigest's.
    unset(OBJDIGEST_HAVE_GLIBC_CPU_FEATURES CACHE)
  endif()
  if(OBJDIGEST_GLIBC_CPU_FEATURES)
    target_sources(objdigest_tool PRIVATE src/ProcessorFeaturesGlibc.cpp)
    target_compile_definitions(objdigest_tool PRIVATE OBJDIGEST_GLIBC_CPU_FEATURES)
    set(OBJDIGEST_OTHER_FEATURES_SOURCE
        ${CMAKE_CURRENT_SOURCE_DIR}/src/ProcessorFeaturesCompilerRuntime.cpp)
  else()
    target_sources(objdigest_tool PRIVATE src/ProcessorFeaturesCompilerRuntime.cpp)
  endif()
endif()
