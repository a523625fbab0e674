#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release records, releases/X.Y.Z.txt: each names its release's commit, the
# versions of the Debian packages that built it (those that doc/releasing.md's table
# under "Reproducing a release" names, as dpkg-query reports them) and the SHA256SUMS that
# `cmake --workflow --preset dist` wrote at that commit. A record is lines of fields:
#   version X.Y.Z
#   commit FULL-HASH
#   package NAME VERSION       (one for each package)
#   sha256 SUM  FILE           (SHA256SUMS, each line led by "sha256 ")
# and comment lines led by "#".
#
# usage: releases/record.sh write COMMIT [COPY-TO]
#   builds the artifacts of COMMIT in a clean clone of this repository and writes its
#   record, releases/X.Y.Z.txt, into this work tree; COPY-TO, a directory, gets the
#   artifacts and SHA256SUMS to publish;
# usage: releases/record.sh check [X.Y.Z]
#   rebuilds the release that releases/X.Y.Z.txt records (by default the newest) from
#   its commit, in a git worktree of this repository, which must hold the whole
#   history, and compares the artifacts with the record byte for byte. With every
#   package at its recorded version, every artifact must match; where a package
#   differs, each is named with both versions, the source archive (git alone makes it)
#   must still match, and the others are reported.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
caller=$PWD
cd "$here"

die() { printf 'release record: %s\n' "$*" >&2; exit 1; }

# The packages of doc/releasing.md's reproduction table, one a line: the table of
# this work tree, which record.sh belongs to, whatever the commit that is built.
table_packages() {
  awk '/^## /{inside = ($0 == "## Reproducing a release")}
       inside && /^\| `/ {split($0, cells, "|"); print cells[2]}' doc/releasing.md |
    grep -o '`[^`]*`' | tr -d '`'
}

# installed_version NAME: the version of the package NAME installed for this machine's
# architecture or for all, or nothing.
installed_version() {
  local name=$1 arch version
  arch=$(dpkg --print-architecture)
  for candidate in "$name:$arch" "$name"; do
    if [ "$(dpkg-query -W -f='${Status}' "$candidate" 2>/dev/null)" = "install ok installed" ]; then
      version=$(dpkg-query -W -f='${Version}' "$candidate")
      printf '%s\n' "$version"
      return
    fi
  done
}

# field RECORD NAME: the values of the record's lines NAME, one a line.
field() { sed -n "s/^$2 //p" "$1"; }

require_whole_history() {
  if [ "$(git -C "$1" rev-parse --is-shallow-repository)" != false ]; then
    die "$1 is a shallow clone; a release is rebuilt from the whole history (git fetch --unshallow)"
  fi
}

write() {
  local commit version record packages copy_to=${2:-}
  case $copy_to in ''|/*) ;; *) copy_to=$caller/$copy_to ;; esac
  commit=$(git rev-parse --verify "$1^{commit}") || die "no commit $1 here"
  require_whole_history "$here"
  version=$(git show "$commit:CMakeLists.txt" |
            sed -n 's/^project(objdigest VERSION \([0-9]*\.[0-9]*\.[0-9]*\)[ )].*/\1/p')
  [ -n "$version" ] || die "$commit's CMakeLists.txt names no version"
  record=releases/$version.txt
  [ ! -e "$record" ] || die "$record exists already"
  # A record without its packages could not say which tools give its bytes.
  packages=$(table_packages 2>/dev/null) && [ -n "$packages" ] ||
    die "doc/releasing.md names no package under \"## Reproducing a release\""
  work=$(mktemp -d)
  # The record is written beside its place and moved there only when whole: a write
  # that stops midway leaves nothing that a second try would take for the record.
  partial=$(mktemp "releases/.$version.txt.XXXXXX")
  trap 'rm -rf "$work" "$partial"' EXIT
  # mktemp's file is its owner's alone; the record gets the mode of any file written here.
  chmod "$(printf '%o' $((0666 & ~0$(umask))))" "$partial"
  git clone -q --no-local "$here" "$work/objdigest"
  git -C "$work/objdigest" checkout -q --detach "$commit"
  (cd "$work/objdigest" && cmake --workflow --preset dist)
  {
    printf '# objdigest %s: its commit, the packages that built it (Debian, %s), and the\n' \
      "$version" "$(dpkg --print-architecture)"
    printf '# SHA256SUMS that `cmake --workflow --preset dist` wrote at that commit. To check\n'
    printf "# a download: sed -n 's/^sha256 //p' %s | sha256sum -c --ignore-missing\n" "$record"
    printf 'version %s\ncommit %s\n' "$version" "$commit"
    while read -r package; do
      installed=$(installed_version "$package")
      [ -n "$installed" ] || die "$package, which doc/releasing.md's table names, is not installed"
      printf 'package %s %s\n' "$package" "$installed"
    done <<<"$packages"
    sed 's/^/sha256 /' "$work/objdigest/build/dist/SHA256SUMS"
  } >"$partial"
  mv "$partial" "$record"
  if [ -n "$copy_to" ]; then
    mkdir -p "$copy_to"
    cp "$work/objdigest/build/dist"/* "$copy_to"/
  fi
  echo "release record: wrote $record"
}

check() {
  local record version commit differ=() line name recorded installed failed=0
  if [ $# -gt 0 ]; then
    record=releases/$1.txt
  else
    record=$(ls releases/*.txt 2>/dev/null | sed 's|^releases/||; s|\.txt$||' |
             sort -V | tail -n 1)
    [ -n "$record" ] || die "no release record in releases/"
    record=releases/$record.txt
  fi
  [ -f "$record" ] || die "no record $record"
  version=$(field "$record" version)
  commit=$(field "$record" commit)
  [ "$record" = "releases/$version.txt" ] || die "$record records version '$version'"
  # A full hash names one commit for good; a shorter one may come to name two.
  [[ $commit =~ ^[0-9a-f]{40}$ ]] || die "$record names commit '$commit', not its full hash"
  require_whole_history "$here"
  git cat-file -e "$commit^{commit}" 2>/dev/null ||
    die "$record names commit $commit, which this repository does not hold"

  # The tools first: only the same tools promise the same bytes.
  while read -r name recorded; do
    installed=$(installed_version "$name")
    if [ "$installed" != "$recorded" ]; then
      differ+=("$name: recorded $recorded, installed ${installed:-nothing}")
    fi
  done < <(field "$record" package)
  if ((${#differ[@]} == 0)); then
    echo "release record: the packages installed here are those that built $version"
  else
    printf '!!! release record: packages not as they built %s:\n' "$version"
    printf '!!!   %s\n' "${differ[@]}"
  fi

  work=$(mktemp -d)
  tree=$work/objdigest-$version
  trap 'git -C "$here" worktree remove --force "$tree" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
  git worktree add -q --detach "$tree" "$commit"
  (cd "$tree" && cmake --workflow --preset dist)

  local built=$tree/build/dist
  field "$record" sha256 >"$work/recorded-SHA256SUMS"
  diff <(sed 's/^[0-9a-f]*  //' "$work/recorded-SHA256SUMS") <(cd "$built" && ls | grep -vx SHA256SUMS) ||
    die "the rebuild of $version made other files than its record lists (above: < recorded, > built)"
  if ((${#differ[@]} == 0)); then
    if ! cmp "$work/recorded-SHA256SUMS" "$built/SHA256SUMS"; then
      (cd "$built" && sha256sum -c "$work/recorded-SHA256SUMS") || true
      die "release $version, rebuilt from $commit with its recorded packages, does not match $record"
    fi
    (cd "$built" && sha256sum -c "$work/recorded-SHA256SUMS")
    echo "release record: $version rebuilt from $commit, every artifact as $record records it"
  else
    printf '\n!!! release record: the packages installed here are not those that built %s:\n' "$version"
    printf '!!!   %s\n' "${differ[@]}"
    printf '!!! so only the source archive must match; the others are reported:\n'
    while read -r line; do
      name=${line#*  }
      if (cd "$built" && printf '%s\n' "$line" | sha256sum -c --status); then
        printf '!!!   %s: matches\n' "$name"
      elif [[ $name == *.tar.gz ]]; then
        printf '!!!   %s: DIFFERS\n' "$name"
        failed=1
      else
        printf '!!!   %s: differs (other packages)\n' "$name"
      fi
    done <"$work/recorded-SHA256SUMS"
    grep -q '\.tar\.gz$' "$work/recorded-SHA256SUMS" || die "$record lists no source archive"
    ((failed == 0)) || die "the source archive of $version, rebuilt from $commit, does not match $record"
    echo "release record: $version's source archive as recorded; the other artifacts were built with other packages (above)"
  fi
}

case ${1:-} in
  write) [ $# -eq 2 ] || [ $# -eq 3 ] || die "usage: releases/record.sh write COMMIT [COPY-TO]"
         shift; write "$@" ;;
  check) [ $# -le 2 ] || die "usage: releases/record.sh check [X.Y.Z]"; shift; check "$@" ;;
  *) die "usage: releases/record.sh write COMMIT [COPY-TO] | check [X.Y.Z]" ;;
esac
