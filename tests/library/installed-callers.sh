#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build, builds callers against the installed tree as other projects
# would (find_package for C, C++ and the static archive, the archive also from a
# project of C alone; pkg-config for C, shared and static) and holds them, with the Python one, against libcrypto and the program
# (check_table.py).
# usage: installed-callers.sh BUILD SOURCE WORK CC CXX VERSION WANTED-VERSION
set -eu
build=$1 source=$2 work=$3 cc=$4 cxx=$5 version=$6 wanted=$7
rm -rf "$work"
mkdir -p "$work"
installed=$work/installed
log=$work/build.log
trap 'status=$?; [ "$status" -eq 0 ] || cat "$log"; exit "$status"' EXIT
cmake --install "$build" --prefix "$installed" >"$log" 2>&1
cmake -S "$source/tests/library/installed" -B "$work/callers" -G Ninja \
  -DCMAKE_PREFIX_PATH="$installed" -DWANTED_VERSION="$wanted" \
  -DEXAMPLES_DIR="$source/examples/library" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >>"$log" 2>&1
cmake --build "$work/callers" >>"$log" 2>&1
cmake -S "$source/tests/library/installed-c" -B "$work/c-only" -G Ninja \
  -DCMAKE_PREFIX_PATH="$installed" -DWANTED_VERSION="$wanted" -DCMAKE_C_COMPILER="$cc" >>"$log" 2>&1
cmake --build "$work/c-only" >>"$log" 2>&1
pc=$(find "$installed" -name objdigest.pc)
libdir=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --variable=libdir objdigest)
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH
# shellcheck disable=SC2046
"$cc" -Wall -Wextra -Wpedantic -Werror $(pkg-config --cflags objdigest) \
  "$source/tests/library/installed/table.c" -o "$work/table_pkg_config" \
  $(pkg-config --libs objdigest) >>"$log" 2>&1
# The archive through pkg-config's static flags, which name the C++ runtime it needs and
# define OBJDIGEST_STATIC, which the shared library's flags leave out.
case " $(pkg-config --static --cflags objdigest) " in
  *" -DOBJDIGEST_STATIC "*) ;;
  *) echo "no OBJDIGEST_STATIC in pkg-config's static flags" >>"$log"; exit 1 ;;
esac
case " $(pkg-config --cflags objdigest) " in
  *" -DOBJDIGEST_STATIC "*) echo "OBJDIGEST_STATIC in the shared library's flags" >>"$log"; exit 1 ;;
esac
# shellcheck disable=SC2046
"$cc" -Wall -Wextra -Wpedantic -Werror $(pkg-config --cflags objdigest) \
  "$source/tests/library/installed/table.c" -o "$work/table_pkg_config_static" \
  "$libdir/libobjdigest.a" $(pkg-config --static --libs objdigest | sed 's/-lobjdigest//') \
  >>"$log" 2>&1
# The archive as README links it through pkg-config.
# shellcheck disable=SC2046
"$cc" -Wall -Wextra -Wpedantic -Werror "$source/tests/library/installed/table.c" \
  -o "$work/table_pkg_config_archive" \
  $(pkg-config --static --cflags --libs-only-L objdigest) -l:libobjdigest.a -lstdc++ -lm >>"$log" 2>&1
python3 "$source/tests/library/check_table.py" "$installed/bin/objdigest" \
  "$libdir/libobjdigest.so.1" "$version" "$work" "$source/examples/picture.txt" -- \
  "c-find-package=$work/callers/table_c" \
  "c-static-archive=$work/callers/table_c_static" \
  "c-only-project-static-archive=$work/c-only/table_c_static" \
  "cpp-header=$work/callers/table_cpp" \
  "c-pkg-config=LD_LIBRARY_PATH='$libdir' '$work/table_pkg_config'" \
  "c-pkg-config-static=$work/table_pkg_config_static" \
  "c-pkg-config-archive=$work/table_pkg_config_archive" \
  "example-c=$work/callers/example_c" \
  "example-cpp=$work/callers/example_cpp"
