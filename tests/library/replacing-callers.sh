#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds tests/consumer/consumer.cpp, a caller that defines functions of the names and
# signatures of the library's own procedures, against the archive and against the
# shared library of this build, and runs each in a directory of its own: both link, and
# the library's calls keep to its own procedures.
# usage: replacing-callers.sh SOURCE-DIR WORK-DIR CXX ARCHIVE SHARED-LIBRARY INCLUDE-DIR...
set -u
source_dir=$1 work=$2 cxx=$3 archive=$4 shared=$5
shift 5
includes=
for directory; do includes="$includes -I$directory"; done
failures=0
rm -rf "$work"
mkdir -p "$work/static" "$work/shared"
caller=$source_dir/tests/consumer/consumer.cpp
# shellcheck disable=SC2086 # the include flags are words
"$cxx" -std=c++17 $includes -DOBJDIGEST_STATIC "$caller" "$archive" -o "$work/static/caller" \
  >"$work/static.log" 2>&1 || { cat "$work/static.log"; echo "FAILED: no caller links the archive"; failures=$((failures + 1)); }
# shellcheck disable=SC2086
"$cxx" -std=c++17 $includes "$caller" "$shared" -Wl,-rpath,"$(dirname "$shared")" -o "$work/shared/caller" \
  >"$work/shared.log" 2>&1 || { cat "$work/shared.log"; echo "FAILED: no caller links the shared library"; failures=$((failures + 1)); }
for kind in static shared; do
  [ -x "$work/$kind/caller" ] || continue
  if ! (cd "$work/$kind" && ./caller); then
    echo "FAILED: the caller against the $kind library"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "replacing callers: as expected"
[ "$failures" -eq 0 ]
