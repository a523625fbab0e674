#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the C# example with mono's mcs and runs it with mono against the shared
# library: once as the README shows it, then with the table of LibraryCSharpTest.cs.
# usage: csharp.sh MCS MONO PATH-OF-objdigest LIBRARY-DIRECTORY SOURCE-DIR WORK-DIR
set -eu
mcs=$1 mono=$2 program=$3 library_dir=$4 source_dir=$5 work=$6
rm -rf "$work"
mkdir -p "$work/cases"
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
