#!/usr/bin/env bash
# Cross-builds wyvo.exe and its ZIP with mingw-w64, checks what the exe
# imports, runs the unit tests under wine, then the end-to-end and
# interoperability tests of the Linux build against wyvo.exe (POSIX-only
# tests, which say so in their names, are left out), the console window's
# wait on a virtual display, and the tests of names
# and inputs once more under a Russian and a Japanese Windows (ANSI 1251 and
# OEM 866; 932).
#   scripts/windows-tests.sh [Linux build folder with its tests, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build}
build=build-win
ci=false
[ "${CI:-}" = true ] && ci=true

status=0
scripts/install-packages.sh cmake make g++-mingw-w64-x86-64-posix wine \
  googletest groff-base locales zip unzip xvfb xdotool || status=$?
if [ "$status" -ne 0 ]; then
  $ci && { echo "CI: every package must be installed"; exit 1; }
  [ "$status" -eq 3 ] && { echo "Windows tests not run: packages missing"; exit 0; }
  exit "$status"
fi
[ -x "$linux_build/tests/wyvo_e2e_tests" ] ||
  { echo "build the Linux tests first: scripts/run-tests.sh $linux_build"; exit 1; }

start=$(date +%s)
werror=OFF
$ci && werror=ON
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DWYVO_WERROR="$werror" \
  -DWYVO_ALL_TESTS="$($ci && echo ON || echo OFF)" >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack >/dev/null)
ls -l "$build"/wyvo-*-win64.zip

echo "== the ZIP: what it holds, and the same bytes from another folder"
bash tests/install/windows_zip.sh "$build"/wyvo-*-win64.zip
bash tests/install/reproducible_packages.sh . zip

echo "== the exe needs only system DLLs"
imports=$(x86_64-w64-mingw32-objdump -p "$build/wyvo.exe" |
  sed -n 's/^\tDLL Name: //p' | sort)
echo "$imports"
unexpected=$(grep -vxE 'KERNEL32.dll|msvcrt.dll|ntdll.dll|ADVAPI32.dll' <<<"$imports" || true)
[ -z "$unexpected" ] || { echo "unexpected imports: $unexpected"; exit 1; }

echo "== the exe holds none of the C++ runtime's exceptions or strings"
# A throwing call (substr, at) pulls them in, and with them most of
# libstdc++: the tool is plain code over fixed-size buffers.
runtime=$(x86_64-w64-mingw32-nm -C "$build/wyvo.exe" |
  grep -E 'std::(runtime_error|logic_error|out_of_range|length_error|invalid_argument|exception|bad_alloc|random_device)\b|std::(__cxx11::)?basic_string<' || true)
[ -z "$runtime" ] || { echo "wyvo.exe holds parts of the C++ runtime:"; head -5 <<<"$runtime"; exit 1; }
# Nor mingw's own printf: the C++ headers take any printf-family call to it
# (__USE_MINGW_ANSI_STDIO), and with it the conversion of floating point,
# a third of the program.
if x86_64-w64-mingw32-nm "$build/wyvo.exe" | grep -qw __mingw_pformat; then
  echo "wyvo.exe holds mingw's printf (__mingw_pformat): a printf-family call"; exit 1
fi
x86_64-w64-mingw32-size "$build/wyvo.exe"

echo "== the exe carries its manifest: long paths, run as invoked"
# Resource type 24 (RT_MANIFEST), ID 1, beside the version resource (16).
x86_64-w64-mingw32-objdump -p "$build/wyvo.exe" | grep -q 'Entry: ID: 0x000018' ||
  { echo "wyvo.exe holds no manifest resource"; exit 1; }
for setting in '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
  'level="asInvoker"'; do
  grep -aqF "$setting" "$build/wyvo.exe" || { echo "the manifest lacks $setting"; exit 1; }
done
if grep -aqF activeCodePage "$build/wyvo.exe"; then
  echo "the manifest sets a code page: lists are read in the system's ANSI one"; exit 1
fi

# A wine prefix per user, made once; every wine process of this run uses it.
export WINEDEBUG=-all
export WINEPREFIX="$PWD/$build/wineprefix-$(id -u)"
if [ ! -d "$WINEPREFIX" ] &&
  ! { wineboot -i && wineserver -w; } >"$build/wineboot.log" 2>&1; then
  echo "wine could not set up its prefix $WINEPREFIX:"
  cat "$build/wineboot.log"
  rm -rf "$WINEPREFIX"
  exit 1
fi
trap 'wineserver -k 2>/dev/null || true' EXIT
# One wine server for all the programs of a pass, started before the first
# and kept until the pass ends: a server that exits after each program may be
# going away just as the next one starts. -w waits until the old one has gone.
# wine's own services start with the first program and live as long as the
# server: they are started here, away from the tests' output pipes.
# Its arguments are settings of the environment (a locale) for the new server
# and its services, given through env: a shell function given LC_ALL would
# have bash itself try that locale, which glibc does not have.
fresh_wineserver() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  env "$@" wineserver -p
  env "$@" wine cmd /c exit </dev/null >/dev/null 2>&1
}
fresh_wineserver
# Run as root, the tests that need file permissions run the tool as uid
# 65534, which needs a prefix of its own where that user can reach it: this
# run's own, made anew and removed at the end.
if [ "$(id -u)" -eq 0 ]; then
  unprivileged_prefix=$(mktemp -d "${TMPDIR:-/tmp}/wyvo-wineprefix-65534.XXXXXX")
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$unprivileged_prefix"' EXIT
  chmod 700 "$unprivileged_prefix"
  chown 65534:65534 "$unprivileged_prefix"
  if ! setpriv --reuid=65534 --regid=65534 --clear-groups \
      env HOME="$unprivileged_prefix" WINEPREFIX="$unprivileged_prefix" \
      sh -c 'wineboot -i && wineserver -w' >"$build/wineboot-65534.log" 2>&1; then
    echo "wine could not set up a prefix for uid 65534 in $unprivileged_prefix:"
    cat "$build/wineboot-65534.log"
    exit 1
  fi
  export WYVO_UNPRIVILEGED_WINEPREFIX="$unprivileged_prefix"
fi

echo "== unit tests under wine"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" --timeout 300

echo "== end-to-end and interoperability tests against wyvo.exe"
exe="$PWD/$build/wyvo.exe"
wrapper="$PWD/$build/wyvo-under-wine"
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$exe" >"$wrapper"
chmod 755 "$wrapper"
export WYVO_TOOL="$exe" WYVO_TOOL_WRAPPER=wine
export WYVO_WINDOWS_FILES="$PWD/$build/tests/wyvo_windows_files.exe"
export WYVO_WINDOWS_FAULTS_TOOL="$PWD/$build/tests/wyvo_faults.exe"
# Every pass under wine is bounded: a run that hangs (a wait nobody
# answers) fails the pass with a message instead of stopping CI.
bounded() {
  local seconds=$1
  shift
  timeout --kill-after=10 "$seconds" "$@" || {
    local status=$?
    [ "$status" -eq 124 ] && echo "timed out after $seconds s: $*"
    return "$status"
  }
}
bounded 900 "$linux_build/tests/wyvo_e2e_tests" --gtest_brief=1 --gtest_filter='-*Posix*'

echo "== the console window's wait, on a virtual display"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  bounded 300 bash tests/run/console_wait.sh "$build"
elif $ci; then
  echo "CI: the console window's wait must be tested"; exit 1
else
  echo "skipped: the console window's wait needs Xvfb and xdotool"
fi

# wine takes its code pages from the locale, which glibc must have: built
# here into a folder of the test's own.
locales="$PWD/$build/locale"
mkdir -p "$locales"
for locale in ru_RU ja_JP; do
  [ -d "$locales/$locale.UTF-8" ] ||
    localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8"
done
for locale in ru_RU ja_JP; do
  echo "== names and inputs under wine in $locale"
  fresh_wineserver LANG=$locale.UTF-8 LC_ALL=$locale.UTF-8 LOCPATH="$locales"
  bounded 600 env LANG=$locale.UTF-8 LC_ALL=$locale.UTF-8 LOCPATH="$locales" \
    WYVO_WINE_LOCALE=${locale%_*} "$linux_build/tests/wyvo_e2e_tests" \
    --gtest_brief=1 --gtest_filter='NamesE2eTest.*:RealListsE2eTest.*:-*Posix*'
done
if [ -x "$linux_build/tests/wyvo_interop_tests" ]; then
  bounded 600 "$linux_build/tests/wyvo_interop_tests" --gtest_brief=1
elif $ci; then
  echo "CI: the TagLib test must run"; exit 1
fi
bounded 300 /usr/bin/python3 tests/interop/mutagen_check.py "$wrapper" sample >/dev/null
bounded 300 bash tests/interop/audio_untouched.sh "$wrapper" sample >/dev/null
echo "Windows tests passed in $(($(date +%s) - start)) s"
