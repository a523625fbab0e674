#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the shared library's dynamic symbols: exactly the functions that objdigest.h
# declares for this system, each under the version node OBJDIGEST_1, and nothing of
# the C++ code behind them; its SONAME; and that it uses the shared C++ runtime.
# usage: exports.sh LIBRARY HEADER NM OBJDUMP
set -eu
library=$1 header=$2 nm=$3 objdump=$4
# The declarations outside the Windows-only block, one name each.
expected=$( {
  sed '/^#ifdef _WIN32/,/^#endif/d' "$header" | grep '^OBJDIGEST_API' |
    grep -o 'objdigest_[a-z0-9_]*(' | sed 's/($/@@OBJDIGEST_1/'
  echo OBJDIGEST_1
} | LC_ALL=C sort)
# llvm-nm names the version node itself NODE@@NODE, GNU nm NODE.
actual=$("$nm" -D --defined-only "$library" | awk '{print $3}' |
  sed 's/^\([A-Z0-9_]*\)@@\1$/\1/' | LC_ALL=C sort)
status=0
if [ "$actual" != "$expected" ]; then
  echo "exports of $library differ from the header's declarations:"
  printf '%s\n' "$expected" >expected-exports.txt
  printf '%s\n' "$actual" | diff expected-exports.txt - || true
  status=1
fi
"$objdump" -p "$library" >library-headers.txt
grep -q 'SONAME *libobjdigest\.so\.1$' library-headers.txt || { echo "no SONAME libobjdigest.so.1"; status=1; }
grep -q 'NEEDED *libstdc++\.so\.' library-headers.txt || { echo "not linked to the shared C++ runtime"; status=1; }
[ "$status" -eq 0 ] && echo "exports: as declared"
exit "$status"
