#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program under wine with the prefix named by WINEPREFIX. Its output
# goes through files: wine's background services inherit the program's standard
# handles and would keep a pipe open long after the program has ended.
: "${WINEPREFIX:?WINEPREFIX must name the wine prefix to use}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winedbg.exe=d;mscoree=d;mshtml=d}"
logs=$(mktemp -d) || exit 1
wine "$@" </dev/null >"$logs/out" 2>"$logs/err"
status=$?
cat "$logs/out"
cat "$logs/err" >&2
rm -rf "$logs"
exit $status
