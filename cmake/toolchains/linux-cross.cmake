# SPDX-License-Identifier: MIT
# Shared by the Linux cross toolchain files, which set OBJDIGEST_TARGET_TRIPLET,
# OBJDIGEST_TARGET_PROCESSOR and OBJDIGEST_DEBIAN_ARCH first. The tests run under
# qemu's user-mode emulation with the target's libraries from the cross toolchain
# only, whatever else the host has of that architecture (cmake/toolchains/qemu-run.sh), so
# nothing depends on the host registering qemu for foreign binaries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${OBJDIGEST_TARGET_PROCESSOR})
set(CMAKE_LIBRARY_ARCHITECTURE ${OBJDIGEST_TARGET_TRIPLET})

set(CMAKE_C_COMPILER ${OBJDIGEST_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${OBJDIGEST_TARGET_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${OBJDIGEST_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config, where anything asks it, sees the target's libraries only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${OBJDIGEST_TARGET_TRIPLET}/pkgconfig)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/qemu-run.sh ${OBJDIGEST_TARGET_TRIPLET})
