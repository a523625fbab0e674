#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The fields of the Debian packages that the package workflow built: the static
# program names the runtimes it carries, each package's version is the version's
# name that configuring the commit gives, libobjdigest1 can stand beside its copies
# of other architectures, the development package needs it at exactly its own
# version, and the symbols file names exactly what the library exports.
# usage: package-fields.sh SOURCE-DIR BUILD-DIR (the packages' build, build/release)
set -euo pipefail
source_dir=$1
build_dir=$2
architecture=$(dpkg --print-architecture)
# The static program names the source packages of the C and C++ runtimes it carries,
# at the versions installed here.
source_of() {
  local owner
  owner=$(dpkg-query -S "$(realpath "$(g++ -print-file-name="$1")")")
  dpkg-query -W -f='${source:Package} (= ${source:Version})' "${owner%%: *}"
}
# The package's version and its file's name are the version's name, as configuring
# the commit gives it.
name=$(cmake -DSOURCE_DIR="$source_dir" -P "$source_dir/cmake/release/ReleaseVersion.cmake" 2>&1 |
  sed -n 's/^version \([^ ]*\) .*/\1/p')
deb() { echo "$build_dir/$1_${name}_$architecture.deb"; }
expected="$(source_of libstdc++.a), $(source_of libc.a)"
built_using=$(dpkg-deb -f "$(deb objdigest)" Built-Using)
if [ "$built_using" != "$expected" ]; then
  echo "Built-Using is '$built_using', not '$expected'"
  exit 1
fi
version=$(dpkg-deb -f "$(deb objdigest)" Version)
if [ "$version" != "$name" ]; then
  echo "the package's version is '$version', not '$name'"
  exit 1
fi
# libobjdigest1 can stand beside its copies of other architectures, and the
# development package needs it at exactly its own version.
for package in libobjdigest1 libobjdigest-dev; do
  if [ "$(dpkg-deb -f "$(deb "$package")" Version)" != "$name" ]; then
    echo "$package's version is not '$name'"
    exit 1
  fi
done
if [ "$(dpkg-deb -f "$(deb libobjdigest1)" Multi-Arch)" != same ]; then
  echo "libobjdigest1 is not Multi-Arch: same"
  exit 1
fi
dev_depends=$(dpkg-deb -f "$(deb libobjdigest-dev)" Depends)
if [[ ", $dev_depends," != *", libobjdigest1 (= $name),"* ]]; then
  echo "libobjdigest-dev depends on '$dev_depends', not on libobjdigest1 (= $name)"
  exit 1
fi
# The Python module's package is of every architecture, on the library and python3.
python_deb=$build_dir/python3-objdigest_${name}_all.deb
if [ "$(dpkg-deb -f "$python_deb" Architecture)" != all ] ||
   [[ ", $(dpkg-deb -f "$python_deb" Depends)," != *", libobjdigest1 (>= "*")"*", python3:any,"* ]]; then
  echo "python3-objdigest is not Architecture: all on libobjdigest1 and python3"
  exit 1
fi
check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
# libobjdigest1's symbols file names exactly what the library exports, read as by a
# later version (to which a symbol of this one that went missing would be lost).
dpkg-deb --ctrl-tarfile "$(deb libobjdigest1)" | tar -xO ./symbols >"$check/symbols"
dpkg-gensymbols -v99999 -plibobjdigest1 -e"$(realpath "$build_dir/libobjdigest.so.1")" \
  -I"$check/symbols" -c4 -O"$check/symbols.out"
echo "package fields: Built-Using, versions $name, Multi-Arch, Depends and symbols as they must be"
