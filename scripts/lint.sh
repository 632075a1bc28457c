#!/usr/bin/env bash
# Static analysis of the tool's code: clang-tidy (checks in .clang-tidy) and
# cppcheck, on the files of the host's build (its compile_commands.json), so
# that the other platform's seam is left to its own build. Both must report
# nothing.
#   scripts/lint.sh [build-dir with compile_commands.json, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
scripts/install-packages.sh clang-tidy cppcheck
[ -f "$build_dir/compile_commands.json" ] ||
  cmake -S . -B "$build_dir" -DWYVO_BUILD_TESTS=OFF >/dev/null

mapfile -t sources < <(sed -n 's|^ *"file": "\(.*/src/[^"]*\.cpp\)",\?$|\1|p' \
  "$build_dir/compile_commands.json" | sort -u)
((${#sources[@]})) || { echo "no sources of src/ in $build_dir"; exit 1; }
printf 'linting %s\n' "${sources[@]#"$PWD/"}"
echo "== clang-tidy"
clang-tidy --quiet -p "$build_dir" "${sources[@]}" 2>/dev/null
echo "== cppcheck"
cppcheck --enable=warning,style,performance,portability --std=c++20 \
  --inline-suppr --error-exitcode=1 --quiet -I src "${sources[@]}"
echo "static analysis: nothing to report"
