#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build, builds the C# example with mono's mcs and runs it with mono
# against the installed shared library, as another project would: once as the
# README shows it, then with the table of LibraryCSharpTest.cs, which holds it
# against the installed program.
# usage: csharp.sh MCS MONO BUILD SOURCE-DIR WORK-DIR
set -eu
mcs=$1 mono=$2 build=$3 source_dir=$4 work=$5
rm -rf "$work"
mkdir -p "$work/cases"
installed=$work/installed
cmake --install "$build" --prefix "$installed" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
program=$installed/bin/objdigest
library=$(find "$installed" -name libobjdigest.so)
if [ ! -x "$program" ] || [ -z "$library" ]; then
  echo "the installed tree has no program or no libobjdigest.so"
  exit 1
fi
library_dir=$(dirname "$library")
"$mcs" -nologo -warnaserror -out:"$work/Digest.exe" "$source_dir/examples/library/Digest.cs"
"$mcs" -nologo -warnaserror -main:LibraryCSharpTest -out:"$work/LibraryCSharpTest.exe" \
  "$source_dir/examples/library/Digest.cs" "$source_dir/tests/LibraryCSharpTest.cs"
# DllImport("objdigest") finds libobjdigest.so through the loader's search path.
LD_LIBRARY_PATH=$library_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export LD_LIBRARY_PATH
printed=$("$mono" "$work/Digest.exe" 'Creator="someone@example.com" Size="57"' \
  "$source_dir/examples/picture.txt")
expected='SHA1D="o46QjJalu89KNFwAwZixOHLJswU="
checksum="icnJWg86cYd/5D4cEMtdtR2nbC4="'
if [ "$printed" != "$expected" ]; then
  printf 'the example printed\n%s\n' "$printed"
  exit 1
fi
echo "csharp example: the README's answer"
exec "$mono" "$work/LibraryCSharpTest.exe" "$program" "$work/cases"
