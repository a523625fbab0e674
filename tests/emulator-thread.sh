#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs PROGRAM (FirstThread.cpp's) under EMULATOR and fails at once, saying why,
# where its thread does not start within SECONDS: the emulator then runs the target's
# dynamic loader with a C library of another glibc build, and every test that
# starts a thread would hang until its own timeout.
# usage: emulator-thread.sh SECONDS PROGRAM EMULATOR...
seconds=$1
program=$2
shift 2
status=0
output=$(timeout -k 5 "$seconds" "$@" "$program" 2>&1) || status=$?
echo "$output"
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "emulator-thread: under '$*' the first thread did not start in $seconds s: the" \
       "emulator's dynamic loader took a C library of another glibc build (a multiarch" \
       "libc6 of the target's architecture found before the cross toolchain's?)"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "emulator-thread: '$*' could not run $program (status $status)"
  exit 1
fi
