#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the shared library's dynamic symbols: exactly the functions that objdigest.h
# declares for this system, each under the version node of the release that first
# had it (the table below, which a new function joins under a new node; a name moved
# to another node breaks the callers linked against the old one), and nothing of
# the C++ code behind them; its SONAME; and that it uses the shared C++ runtime. And the
# archive's global symbols: the same functions, and nothing else.
# usage: exports.sh LIBRARY HEADER NM OBJDUMP ARCHIVE
set -eu
library=$1 header=$2 nm=$3 objdump=$4 archive=$5
nodes='
OBJDIGEST_1 objdigest_checksum_line objdigest_digest_bytes objdigest_digest_file
OBJDIGEST_1 objdigest_version_number objdigest_version_text
OBJDIGEST_1.3 objdigest_hasher_finish objdigest_hasher_init objdigest_hasher_update
OBJDIGEST_1.3 objdigest_digest_bytes_ex objdigest_digest_file_ex objdigest_hasher_finish_ex
'
# The declarations outside the Windows-only block, one name each, and the table's.
declared=$(sed '/^#ifdef _WIN32/,/^#endif/d' "$header" | grep '^OBJDIGEST_API' |
  grep -o 'objdigest_[a-z0-9_]*(' | sed 's/($//' | LC_ALL=C sort)
tabled=$(printf '%s\n' "$nodes" | awk 'NF { for (i = 2; i <= NF; ++i) print $i }' | LC_ALL=C sort)
expected=$(printf '%s\n' "$nodes" |
  awk 'NF { print $1; for (i = 2; i <= NF; ++i) print $i "@@" $1 }' | LC_ALL=C sort -u)
# llvm-nm names the version node itself NODE@@NODE, GNU nm NODE.
actual=$("$nm" -D --defined-only "$library" | awk '{print $3}' |
  sed 's/^\([A-Z0-9_.]*\)@@\1$/\1/' | LC_ALL=C sort)
status=0
if [ "$declared" != "$tabled" ]; then
  echo "the header declares other functions than the table of version nodes holds:"
  printf '%s\n' "$tabled" >tabled-exports.txt
  printf '%s\n' "$declared" | diff tabled-exports.txt - || true
  status=1
fi
if [ "$actual" != "$expected" ]; then
  echo "exports of $library differ from the table of version nodes:"
  printf '%s\n' "$expected" >expected-exports.txt
  printf '%s\n' "$actual" | diff expected-exports.txt - || true
  status=1
fi
archived=$("$nm" --defined-only -g "$archive" | awk 'NF == 3 {print $3}' | LC_ALL=C sort)
if [ "$archived" != "$declared" ]; then
  echo "global symbols of $archive differ from the header's declarations:"
  printf '%s\n' "$declared" >expected-archive-symbols.txt
  printf '%s\n' "$archived" | diff expected-archive-symbols.txt - || true
  status=1
fi
"$objdump" -p "$library" >library-headers.txt
grep -q 'SONAME *libobjdigest\.so\.1$' library-headers.txt || { echo "no SONAME libobjdigest.so.1"; status=1; }
grep -q 'NEEDED *libstdc++\.so\.' library-headers.txt || { echo "not linked to the shared C++ runtime"; status=1; }
[ "$status" -eq 0 ] && echo "exports: as declared"
exit "$status"
