#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the library's tests of a file that changes under the reader, each under strace
# with the misbehaviour of the data file's reads that it needs: the second read of each
# call giving nothing (the file became shorter), the first held back while the test
# sets the file's time (it changed while it was read). Each must run and pass.
# usage: injected.sh TESTS WORK
set -eu
tests=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
# A chunk's bytes and 1000 more: the second read is the one that would give the rest.
head -c 66536 /dev/zero >"$work/shorter.bin"
printf 'data' >"$work/changed.bin"
status=0
run() {
  file=$1 injection=$2 test=$3
  if ! OBJDIGEST_INJECTED_FILE=$file ASAN_OPTIONS=detect_leaks=0 /usr/bin/strace -f -o /dev/null \
      -P "$file" -e "$injection" "$tests" --gtest_also_run_disabled_tests \
      --gtest_filter="LibraryInjected.DISABLED_$test" >"$work/$test.log" 2>&1 ||
    ! grep -q '^\[  PASSED  \] 1 test\.$' "$work/$test.log"; then
    cat "$work/$test.log"
    status=1
  fi
}
run "$work/shorter.bin" 'inject=read:retval=0:when=2+2' AFileThatBecameShorter
run "$work/changed.bin" 'inject=read:delay_exit=300000:when=1+2' AFileThatChangedWhileItWasRead
[ "$status" -eq 0 ] && echo "injected failures: as expected"
exit "$status"
