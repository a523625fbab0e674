#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks what installing objdigest put under PREFIX: the program, its manual page, its
# licence and README, with the modes of a umask of 022 whatever the umask was, and
# nothing else (the Debian package's own files belong to the package alone).
# usage: install-tree.sh PREFIX
set -eu
cd "$1"
expected='755 d .
755 d ./bin
755 f ./bin/objdigest
755 d ./share
755 d ./share/doc
755 d ./share/doc/objdigest
644 f ./share/doc/objdigest/LICENSE
644 f ./share/doc/objdigest/README.md
755 d ./share/man
755 d ./share/man/man1
644 f ./share/man/man1/objdigest.1.gz'
# The prefix itself is the caller's.
actual=$(find . -printf '%m %y %p\n' | LC_ALL=C sort -k3 | sed '1s/^[0-9]* d \.$/755 d ./')
if [ "$actual" != "$expected" ]; then
  echo "install tree under $1 differs from the expected one:"
  printf '%s\n' "$actual" > actual.txt.$$
  printf '%s\n' "$expected" | diff - actual.txt.$$ || true
  rm -f actual.txt.$$
  exit 1
fi
echo "install tree: as expected"
