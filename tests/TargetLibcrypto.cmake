# SPDX-License-Identifier: MIT
# OpenSSL's libcrypto for a Linux cross target, as the tests' oracle: Debian's
# libssl-dev and libssl3 for the target architecture, downloaded and unpacked into a
# sysroot in the build tree (installing them beside the host's copies is not always
# possible: Debian may have newer security releases for one architecture than for
# another). The static library is linked, so the emulated tests need no library
# path. Defines OpenSSL::Crypto.
set(OBJDIGEST_TARGET_SYSROOT ${CMAKE_BINARY_DIR}/target-sysroot)
if(NOT EXISTS ${OBJDIGEST_TARGET_SYSROOT}/complete)
  message(STATUS "Unpacking libcrypto for ${OBJDIGEST_DEBIAN_ARCH} into ${OBJDIGEST_TARGET_SYSROOT}")
  execute_process(
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/unpack-target-packages.sh ${OBJDIGEST_DEBIAN_ARCH}
            ${OBJDIGEST_TARGET_SYSROOT} libssl-dev libssl3
    RESULT_VARIABLE unpacked)
  if(NOT unpacked EQUAL 0)
    message(FATAL_ERROR "Cannot fetch libssl-dev:${OBJDIGEST_DEBIAN_ARCH}; apt must know the "
                        "architecture: dpkg --add-architecture ${OBJDIGEST_DEBIAN_ARCH} && apt-get update")
  endif()
endif()
find_package(Threads REQUIRED)
add_library(OpenSSL::Crypto STATIC IMPORTED)
set_target_properties(OpenSSL::Crypto PROPERTIES
  IMPORTED_LOCATION ${OBJDIGEST_TARGET_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/libcrypto.a
  INTERFACE_INCLUDE_DIRECTORIES
    "${OBJDIGEST_TARGET_SYSROOT}/usr/include/${CMAKE_LIBRARY_ARCHITECTURE};${OBJDIGEST_TARGET_SYSROOT}/usr/include"
  INTERFACE_LINK_LIBRARIES "Threads::Threads;${CMAKE_DL_LIBS}")
