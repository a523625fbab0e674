#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks what installing objdigest put under PREFIX: the program, its manual page, its
# licence, README and doc/, and given the version, the library's files and the Python module
# as well, with the modes of a umask of 022 whatever the umask was, and nothing else
# (the Debian package's own files belong to the package alone).
# usage: install-tree.sh PREFIX [VERSION]
set -eu
cd "$1"
library="755 d ./include
644 f ./include/objdigest.h
644 f ./include/objdigest.hpp
644 f ./include/objdigest_version.h
755 d ./lib
755 d ./lib/cmake
755 d ./lib/cmake/objdigest
644 f ./lib/cmake/objdigest/objdigest-config-version.cmake
644 f ./lib/cmake/objdigest/objdigest-config.cmake
644 f ./lib/cmake/objdigest/objdigest-targets-BUILD-TYPE.cmake
644 f ./lib/cmake/objdigest/objdigest-targets.cmake
644 f ./lib/libobjdigest.a
777 l ./lib/libobjdigest.so
777 l ./lib/libobjdigest.so.1
644 f ./lib/libobjdigest.so.${2-}
755 d ./lib/pkgconfig
644 f ./lib/pkgconfig/objdigest.pc
755 d ./lib/python3
755 d ./lib/python3/dist-packages
755 d ./lib/python3/dist-packages/objdigest
644 f ./lib/python3/dist-packages/objdigest/__init__.py
"
[ -n "${2-}" ] || library=
expected="755 d .
755 d ./bin
755 f ./bin/objdigest
${library}755 d ./share
755 d ./share/doc
755 d ./share/doc/objdigest
644 f ./share/doc/objdigest/LICENSE
644 f ./share/doc/objdigest/README.md
755 d ./share/doc/objdigest/doc
644 f ./share/doc/objdigest/doc/packaging.md
644 f ./share/doc/objdigest/doc/performance.md
644 f ./share/doc/objdigest/doc/releasing.md
755 d ./share/man
755 d ./share/man/man1
644 f ./share/man/man1/objdigest.1.gz"

# The prefix itself is the caller's; the CMake package names the build type.
actual=$(find . -printf '%m %y %p\n' | LC_ALL=C sort -k3 | sed '1s/^[0-9]* d \.$/755 d ./' |
         sed 's,/objdigest-targets-[a-z]*\.cmake$,/objdigest-targets-BUILD-TYPE.cmake,')
if [ "$actual" != "$expected" ]; then
  echo "install tree under $1 differs from the expected one:"
  printf '%s\n' "$actual" > actual.txt.$$
  printf '%s\n' "$expected" | diff - actual.txt.$$ || true
  rm -f actual.txt.$$
  exit 1
fi
echo "install tree: as expected"
