#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test, and ends by
# listing each test that was skipped or not built, and why.
#   scripts/run-tests.sh [build-dir] [extra cmake options...]
# e.g. scripts/run-tests.sh build-asan -DWYVO_SANITIZE=ON
# Without the rights to install missing packages it runs what it can and
# exits 0 all the same; with CI=true every test must run, so a missing
# package, a test not built or a skipped test fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build}
shift || true
ci=false
[ "${CI:-}" = true ] && ci=true

# Debian packages the build and the tests use.
build_packages=(cmake g++ make)
test_packages=(
  libgtest-dev                  # unit and end-to-end tests
  libtag1-dev pkgconf           # TagLib, an independent ID3v1 reader
  python3 python3-mutagen       # mutagen, a second reader
  ffmpeg                        # decodes the audio before and after tagging
  groff-base                    # renders the man page
  dpkg-dev                      # dpkg-deb and dpkg-shlibdeps for the package
  lintian                       # checks the package against Debian policy
  util-linux                    # unshare, for the full-disk test
  strace                        # counts the writes to a terminal
)
status=0
scripts/install-packages.sh "${build_packages[@]}" "${test_packages[@]}" || status=$?
if [ "$status" -ne 0 ]; then
  if $ci; then
    echo "CI: every package must be installed"
    exit 1
  fi
  [ "$status" -eq 3 ] || exit "$status"
fi
for program in cmake g++ make; do
  command -v "$program" >/dev/null ||
    { echo "$program is needed to build anything: nothing was run"; exit 1; }
done

werror=OFF
$ci && werror=ON
configure_log="$build_dir.configure.log"
mkdir -p "$build_dir"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWYVO_BUILD_TESTS=ON -DWYVO_WERROR="$werror" \
  -DWYVO_ALL_TESTS="$($ci && echo ON || echo OFF)" \
  -DWYVO_WITHOUT_GTEST="$($ci && echo OFF || echo ON)" "$@" 2>&1 |
  tee "$configure_log"
cmake --build "$build_dir" -j "$(nproc)"

test_log="$build_dir.ctest.log"
tests_failed=0
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$(nproc)" |
  tee "$test_log" || tests_failed=1

# What did not run, and why: the parts CMake did not build, then each
# skipped test with the reason it printed.
not_built=$(grep '^Not built: ' "$configure_log" || true)
rm -f "$configure_log"
skipped=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*Skipped.*/\1/p' "$test_log")
rm -f "$test_log"
if [ -n "$not_built$skipped" ]; then
  echo
  echo "Not run:"
  [ -z "$not_built" ] || sed 's/^Not built: /  /' <<<"$not_built"
  for name in $skipped; do
    reason=$(awk -v name="$name" '
      $0 ~ "^[0-9]+/[0-9]+ Test: " { inside = ($3 == name) }
      inside && /^SKIP: / { sub(/^SKIP: /, ""); print; exit }
      inside && skipping && /^\[  SKIPPED \]/ { exit }
      inside && skipping && NF { print }
      inside && /: Skipped$/ { skipping = 1 }
    ' "$build_dir/Testing/Temporary/LastTest.log")
    # The whole reason: a table names each row it left out on a line.
    echo "  $name: ${reason:-skipped}" | sed '2,$s/^ */    /'
  done
  if $ci; then
    echo "CI: every test must be built and run"
    exit 1
  fi
fi
exit "$tests_failed"
