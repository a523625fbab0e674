#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the shared library's dynamic symbols: exactly the functions that objdigest.h
# declares for this system, each under the version node OBJDIGEST_1, and nothing of
# the C++ code behind them; its SONAME; and that it uses the shared C++ runtime. And the
# archive's global symbols: the same functions, and nothing else.
# usage: exports.sh LIBRARY HEADER NM OBJDUMP ARCHIVE
set -eu
library=$1 header=$2 nm=$3 objdump=$4 archive=$5
# The declarations outside the Windows-only block, one name each.
functions=$(sed '/^#ifdef _WIN32/,/^#endif/d' "$header" | grep '^OBJDIGEST_API' |
  grep -o 'objdigest_[a-z0-9_]*(' | sed 's/($//' | LC_ALL=C sort)
# shellcheck disable=SC2086 # one name a word
expected=$( {
  printf '%s@@OBJDIGEST_1\n' $functions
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
archived=$("$nm" --defined-only -g "$archive" | awk 'NF == 3 {print $3}' | LC_ALL=C sort)
if [ "$archived" != "$functions" ]; then
  echo "global symbols of $archive differ from the header's declarations:"
  printf '%s\n' "$functions" >expected-archive-symbols.txt
  printf '%s\n' "$archived" | diff expected-archive-symbols.txt - || true
  status=1
fi
"$objdump" -p "$library" >library-headers.txt
grep -q 'SONAME *libobjdigest\.so\.1$' library-headers.txt || { echo "no SONAME libobjdigest.so.1"; status=1; }
grep -q 'NEEDED *libstdc++\.so\.' library-headers.txt || { echo "not linked to the shared C++ runtime"; status=1; }
[ "$status" -eq 0 ] && echo "exports: as declared"
exit "$status"
