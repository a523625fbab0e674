#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints the two digest values of a descriptor, ready to put into it.
# usage: descriptor-digests.sh FIELDS DATA-FILE   (objdigest from $OBJDIGEST or PATH)
objdigest=${OBJDIGEST:-objdigest}
result=$(mktemp) || exit 2
"$objdigest" "$1" "$2" "$result"
status=$?
if [ "$status" -eq 1 ]; then
  echo "no digest: three non-empty arguments and an existing data file are needed" >&2
fi
if [ "$status" -ne 0 ]; then  # on 2, objdigest has said why on standard error
  rm -f "$result"
  exit "$status"
fi
cr=$(printf '\r')
{ IFS= read -r data_digest; IFS= read -r checksum; } <"$result"
rm -f "$result"
printf 'SHA1D="%s"\nchecksum="%s"\n' "${data_digest%"$cr"}" "${checksum%"$cr"}"
