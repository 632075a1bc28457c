#!/usr/bin/env bash
# Static analysis: clang-tidy (checks in .clang-tidy; tests/ and fuzz/ have
# their own exceptions) and cppcheck, on the tool's code, the tests and the
# fuzz targets of the host's build, and on the Windows seam and the Windows
# tests' helpers with the mingw-w64 headers. Each must report nothing.
#   scripts/lint.sh [Linux build-dir with its tests, default build]
# The fuzz targets' files come from build-fuzz and the Windows files from
# build-win, each configured here when it is not there yet.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
scripts/install-packages.sh clang-tidy cppcheck clang g++-mingw-w64-x86-64-posix
[ -f "$build_dir/compile_commands.json" ] ||
  cmake -S . -B "$build_dir" -DWYVO_BUILD_TESTS=ON >/dev/null
[ -f build-fuzz/compile_commands.json ] ||
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DWYVO_FUZZ=ON \
    -DWYVO_BUILD_TESTS=OFF >/dev/null
[ -f build-win/compile_commands.json ] ||
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null

# The files of `folders` that the build `db` compiles.
files_of() {
  local db=$1
  shift
  local folders=$1
  shift
  for folder in "$@"; do folders+="\\|$folder"; done
  sed -n "s#^ *\"file\": \"\\(.*/\\($folders\\)/[^\"]*\\.cpp\\)\",\\?\$#\\1#p" \
    "$db/compile_commands.json" | sort -u
}
mapfile -t host < <(files_of "$build_dir" src tests)
mapfile -t fuzz < <(files_of build-fuzz fuzz)
# Of the Windows build, what the host's build does not compile.
mapfile -t windows < <(comm -23 <(files_of build-win src tests) \
  <(printf '%s\n' "${host[@]}"))
for set in host fuzz windows; do
  declare -n files=$set
  ((${#files[@]})) || { echo "no files to lint in the $set build"; exit 1; }
done
printf 'linting %s\n' "${host[@]#"$PWD/"}" "${fuzz[@]#"$PWD/"}" "${windows[@]#"$PWD/"}"

# clang-tidy, a file at a time on every core; the mingw-w64 headers for the
# Windows files, as its g++ finds them.
mingw_headers=()
while read -r folder; do
  mingw_headers+=("--extra-arg=-isystem$folder")
done < <(x86_64-w64-mingw32-g++-posix -E -x c++ - -v </dev/null 2>&1 |
  sed -n '/#include <...> search starts here:/,/End of search list./p' |
  sed -n 's/^ //p' | grep -vE '/include(-fixed)?$')
# Its findings go to standard output; its own errors (a file it cannot
# compile, no compile command, a crash) to standard error and its exit
# status, and each of those fails the check too.
# Each run writes its standard error to a file of its own: runs side by side
# would mix their lines.
tidy_errors=$(mktemp -d)
trap 'rm -rf "$tidy_errors"' EXIT
tidy() {  # build-dir extra-args... -- files...
  local db=$1
  shift
  local extra=()
  while [ "$1" != -- ]; do extra+=("$1"); shift; done
  shift
  printf '%s\n' "$@" |
    xargs -P "$(nproc)" -I{} bash -c \
      'file=$1; errors=$2; shift 2
       clang-tidy --quiet "$@" "$file" 2>"$errors/$(printf %s "$file" | tr / _).err"' \
      _ {} "$tidy_errors" -p "$db" "${extra[@]}"
}
echo "== clang-tidy"
tidy_status=0
findings=$(
  tidy "$build_dir" -- "${host[@]}" &&
  tidy build-fuzz -- "${fuzz[@]}" &&
  tidy build-win --extra-arg=--target=x86_64-w64-mingw32 "${mingw_headers[@]}" \
    -- "${windows[@]}"
) || tidy_status=$?
# What clang-tidy says of itself besides its findings: only its count of
# warnings it was told to leave out is no error.
errors=$(cat "$tidy_errors"/*.err 2>/dev/null |
  grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^$' || true)
if [ -n "$findings" ] || [ -n "$errors" ] || [ "$tidy_status" -ne 0 ]; then
  echo "$findings"
  echo "$errors"
  echo "clang-tidy exited with status $tidy_status"
  exit 1
fi
echo "== cppcheck"
cppcheck --enable=warning,style,performance,portability --std=c++20 \
  --inline-suppr --error-exitcode=1 --quiet -I src \
  $(printf '%s\n' "${host[@]}" "${windows[@]}" | grep '/src/')
echo "static analysis: nothing to report"
