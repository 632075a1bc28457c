#!/usr/bin/env bash
# A package built twice, from a clone and from a source tarball without .git
# in folders of other names, at other times, the second under umask 077, is
# the same byte for byte: the Debian package, with `tgz` the portable Linux
# archive (a static build), or with `zip` the Windows ZIP (which needs
# mingw-w64). Both are built from the last commit.
#   reproducible_packages.sh SOURCE_DIR deb|tgz|zip
set -euo pipefail
source_dir=$(realpath "$1")
kind=$2
skip=77
command -v git >/dev/null || { echo "SKIP: needs git"; exit $skip; }
git -C "$source_dir" rev-parse HEAD >/dev/null 2>&1 ||
  { echo "SKIP: $source_dir is no git checkout"; exit $skip; }
if [ "$kind" = deb ]; then
  command -v dpkg-shlibdeps >/dev/null ||
    { echo "SKIP: needs dpkg-shlibdeps (Debian: dpkg-dev)"; exit $skip; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$source_dir" "$work/first-clone"
mkdir "$work/second from a tarball"
git -C "$source_dir" archive HEAD | tar -x -C "$work/second from a tarball"

build() {  # source folder -> the package's path
  local build_dir="$1/build-package"
  local options=(-DWYVO_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release)
  [ "$kind" = zip ] &&
    options+=("-DCMAKE_TOOLCHAIN_FILE=$1/cmake/mingw-w64-x86_64.cmake")
  [ "$kind" = tgz ] && options+=(-DWYVO_STATIC=ON)
  cmake -S "$1" -B "$build_dir" "${options[@]}" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" >/dev/null
  if [ "$kind" = deb ]; then
    (cd "$build_dir" && cpack -G DEB >/dev/null)
    ls "$build_dir"/*.deb
  elif [ "$kind" = tgz ]; then
    (cd "$build_dir" && cpack -G TGZ >/dev/null)
    ls "$build_dir"/*.tar.gz
  else
    (cd "$build_dir" && cpack >/dev/null)
    ls "$build_dir"/*.zip
  fi
}
first=$(build "$work/first-clone")
sleep 1  # another second: no time of the build may show
second=$(umask 077 && build "$work/second from a tarball")
sha256sum "$first" "$second" | sed "s|$work/||"
cmp "$first" "$second"
echo "the same bytes from both builds"
