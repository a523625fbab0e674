#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the caller examples of examples/ against the built tool, and checks that the
# README shows each of them as it stands.
# usage: examples.sh PATH-OF-objdigest SOURCE-DIR
set -eu
OBJDIGEST=$1
export OBJDIGEST
source_dir=$2
fields='Creator="someone@example.com" Size="57"'
expected='SHA1D="o46QjJalu89KNFwAwZixOHLJswU="
checksum="icnJWg86cYd/5D4cEMtdtR2nbC4="'
failures=0
check() {
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: got [$2]"; failures=$((failures + 1)); fi
}
for example in "sh $source_dir/examples/descriptor-digests.sh" \
               "python3 $source_dir/examples/descriptor_digests.py"; do
  check "$example" "$($example "$fields" "$source_dir/examples/picture.txt")" "$expected"
  status=0
  $example "$fields" "$source_dir/examples/missing.bin" >/dev/null 2>&1 || status=$?
  check "$example on a missing file" "$status" 1
done
for file in descriptor-digests.sh descriptor_digests.py library/digest.c; do
  # The README quotes the file from its first line after the licence line.
  body=$(sed '/SPDX-License-Identifier/d' "$source_dir/examples/$file")
  if python3 - "$source_dir/README.md" "$body" <<'PY'
import sys
sys.exit(0 if sys.argv[2] in open(sys.argv[1], encoding="utf-8").read() else 1)
PY
  then echo "ok: README shows $file"; else echo "FAILED: README does not show $file as it stands"; failures=$((failures + 1)); fi
done
echo "examples: $failures failed"
[ "$failures" -eq 0 ]
