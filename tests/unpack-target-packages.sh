#!/bin/sh
# SPDX-License-Identifier: MIT
# Downloads Debian packages for another architecture and unpacks them into a folder,
# without installing them.
# usage: unpack-target-packages.sh DEBIAN-ARCH FOLDER PACKAGE...
set -eu
arch=$1
folder=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=""
for package in "$@"; do names="$names $package:$arch"; done
(cd "$work" && apt-get download $names)
mkdir -p "$folder"
for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$folder"; done
touch "$folder/complete"
