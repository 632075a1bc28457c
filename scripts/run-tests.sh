#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test.
#   scripts/run-tests.sh [build-dir] [extra cmake options...]
# e.g. scripts/run-tests.sh build-asan -DWYVO_SANITIZE=ON
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build}
shift || true

# Debian packages the build and the tests use.
packages=(
  cmake g++ make libgtest-dev   # build and unit tests
  libtag1-dev pkgconf           # TagLib, an independent ID3v1 reader
  python3 python3-mutagen       # mutagen, a second reader
  ffmpeg                        # decodes the audio before and after tagging
  groff-base                    # renders the man page
  dpkg-dev                      # dpkg-deb and dpkg-shlibdeps for the package
  util-linux                    # unshare, for the full-disk test
  lintian                       # checks the package against Debian policy
  strace                        # counts the writes to a terminal
)
scripts/install-packages.sh "${packages[@]}"

werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWYVO_BUILD_TESTS=ON -DWYVO_WERROR="$werror" "$@"
cmake --build "$build_dir" -j "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$(nproc)"
