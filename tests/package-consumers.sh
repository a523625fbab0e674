#!/bin/sh
# SPDX-License-Identifier: MIT
# With the Debian packages installed: ldconfig knows the library (its trigger ran), and
# a C program built against libobjdigest-dev through find_package, and one built
# through pkg-config, load the installed libobjdigest.so.1 and give the example's
# answer; built with the archive, through find_package from a project of C alone and
# through pkg-config as README says, they give it loading no libobjdigest. A program
# that calls only functions of 1.2.0 depends on libobjdigest1 (>= 1.2.0) as
# dpkg-shlibdeps reads the installed symbols file, and one that calls the
# incremental digest on the release that first had it.
# usage: package-consumers.sh SOURCE-DIR
set -eu
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
library=$(realpath /usr/lib/"$(dpkg-architecture -qDEB_HOST_MULTIARCH)"/libobjdigest.so.1)
# loaded PATH: whether PATH (/lib/... on a merged /usr) is the installed library.
loaded() { [ "$(realpath "$1")" = "$library" ]; }
cached=$(ldconfig -p | sed -n 's/^[[:space:]]*libobjdigest\.so\.1 (.*) => //p')
if [ -z "$cached" ] || ! loaded "$cached"; then
  echo "ldconfig's cache has no libobjdigest.so.1 for $library"
  exit 1
fi
expected=$(printf 'o46QjJalu89KNFwAwZixOHLJswU=\r\nicnJWg86cYd/5D4cEMtdtR2nbC4=\r\n' | od -An -tx1)
check() {  # check NAME PROGRAM [static]: its answer and the library it loads
  actual=$("$2" 'Creator="someone@example.com" Size="57"' "$source_dir/examples/picture.txt" | od -An -tx1)
  if [ "$actual" != "$expected" ]; then
    echo "$1: the consumer's answer is not the example's"
    exit 1
  fi
  if [ "${3-}" = static ]; then
    if ldd "$2" | grep libobjdigest; then
      echo "$1: the consumer of the archive loads a libobjdigest"
      exit 1
    fi
  elif ! loaded "$(ldd "$2" | sed -n 's/^[[:space:]]*libobjdigest\.so\.1 => \([^ ]*\) .*/\1/p')"; then
    echo "$1: the consumer does not load $library"
    ldd "$2"
    exit 1
  fi
}
if ! { cmake -S "$source_dir/tests/package-consumer" -B "$work/cmake" -G Ninja &&
        cmake --build "$work/cmake"; } >"$work/cmake.log" 2>&1; then
  cat "$work/cmake.log"
  echo "find_package: the consumers do not build"
  exit 1
fi
check find_package "$work/cmake/consumer"
check find_package-static "$work/cmake/consumer_static" static
# shellcheck disable=SC2046 # the flags are words
cc -o "$work/pkg-config-consumer" "$source_dir/tests/package-consumer/consumer.c" \
  $(pkg-config --cflags --libs objdigest)
check pkg-config "$work/pkg-config-consumer"
# shellcheck disable=SC2046
cc -o "$work/pkg-config-static-consumer" "$source_dir/tests/package-consumer/consumer.c" \
  $(pkg-config --static --cflags --libs-only-L objdigest) -l:libobjdigest.a -lstdc++ -lm
check pkg-config-static "$work/pkg-config-static-consumer" static
# dpkg-shlibdeps, run as in the source package of each consumer, names the least
# libobjdigest1 that has every function the consumer calls: 1.2.0 for those of
# 1.2.0, 1.3.0 for the incremental digest (a build before 1.3.0 is the least that
# has it).
# shellcheck disable=SC2046
cc -o "$work/hasher-consumer" "$source_dir/tests/package-consumer/hasher-consumer.c" \
  $(pkg-config --cflags --libs objdigest)
check hasher "$work/hasher-consumer"
version=$(dpkg-query -W -f='${Version}' libobjdigest1)
if dpkg --compare-versions "$version" ge 1.3.0; then first_hasher=1.3.0; else first_hasher=$version; fi
mkdir "$work/debian"
printf 'Source: consumer\n\nPackage: consumer\nArchitecture: any\n' >"$work/debian/control"
depends_of() {  # depends_of PROGRAM: its libobjdigest1 dependency as dpkg-shlibdeps gives it
  (cd "$work" && dpkg-shlibdeps -O "$1" 2>"$work/shlibdeps.log") | sed -n 's/^shlibs:Depends=//p' | tr ',' '\n' |
    sed -n 's/^ *\(libobjdigest1 .*\)/\1/p'
}
for consumer in "pkg-config-consumer 1.2.0" "hasher-consumer $first_hasher"; do
  # shellcheck disable=SC2086 # the program and its version are words
  set -- $consumer
  depends=$(depends_of "$1")
  if [ "$depends" != "libobjdigest1 (>= $2)" ]; then
    echo "$1: dpkg-shlibdeps gives '$depends', not 'libobjdigest1 (>= $2)'"
    cat "$work/shlibdeps.log"
    exit 1
  fi
  echo "$1: dpkg-shlibdeps gives $depends"
done
echo "package consumers: find_package and pkg-config builds gave the example's answer"
