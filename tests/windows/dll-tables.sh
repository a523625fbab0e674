#!/bin/sh
# SPDX-License-Identifier: MIT
# Reads a DLL's export and import tables: the exports must be exactly the names of
# the .def file without their @ parts, which are exactly the functions that the
# header declares, and the imports the system's DLLs alone.
# usage: dll-tables.sh OBJDUMP DLL DEF HEADER
set -eu
objdump=$1 dll=$2 def=$3 header=$4
tables=$("$objdump" -p "$dll")
exports=$(printf '%s\n' "$tables" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | LC_ALL=C sort)
expected=$(sed -n 's/^[[:space:]]*\(objdigest_[a-z_]*\)\(@[0-9]*\)\{0,1\}[[:space:]]*$/\1/p' "$def" |
  LC_ALL=C sort)
if [ -z "$expected" ] || [ "$exports" != "$expected" ]; then
  printf 'the exports are\n%s\nand the .def names\n%s\n' "$exports" "$expected"
  exit 1
fi
declared=$(grep '^OBJDIGEST_API' "$header" | grep -o 'objdigest_[a-z0-9_]*(' | sed 's/($//' |
  LC_ALL=C sort)
if [ "$declared" != "$expected" ]; then
  printf 'the header declares\n%s\nand the .def names\n%s\n' "$declared" "$expected"
  exit 1
fi
imports=$(printf '%s\n' "$tables" | sed -n 's/^[[:space:]]*DLL Name: //p' | LC_ALL=C sort -u)
if [ -z "$imports" ]; then
  echo "no import table read"
  exit 1
fi
for name in $imports; do
  case $(printf '%s' "$name" | tr '[:upper:]' '[:lower:]') in
    kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | ntdll.dll | api-ms-win-*) ;;
    *)
      echo "imports $name, which is not a system DLL"
      exit 1
      ;;
  esac
done
echo "dll tables: exports and imports as expected"
