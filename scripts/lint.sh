#!/usr/bin/env bash
# Static analysis of the tool's code: clang-tidy (checks in .clang-tidy) and
# cppcheck. Both must report nothing.
#   scripts/lint.sh [build-dir with compile_commands.json, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
scripts/install-packages.sh clang-tidy cppcheck
[ -f "$build_dir/compile_commands.json" ] ||
  cmake -S . -B "$build_dir" -DWYVO_BUILD_TESTS=OFF >/dev/null

sources=(src/*/*.cpp)
echo "== clang-tidy"
clang-tidy --quiet -p "$build_dir" "${sources[@]}" 2>/dev/null
echo "== cppcheck"
cppcheck --enable=warning,style,performance,portability --std=c++20 \
  --inline-suppr --error-exitcode=1 --quiet -I src "${sources[@]}"
echo "static analysis: nothing to report"
