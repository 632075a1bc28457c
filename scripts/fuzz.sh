#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side, each
# for a while.
#   scripts/fuzz.sh [seconds per target, default 60] [target...]
# New inputs go to build-fuzz/corpus/<target>; the seeds in fuzz/corpus stay
# as they are. A finding stops the run with a non-zero status and leaves a
# crash-* file in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(settings description run)

scripts/install-packages.sh cmake make clang
# The fuzzer's runtime comes in a package named after clang's major version.
clang_major=$(clang -dumpversion | cut -d. -f1)
scripts/install-packages.sh "libclang-rt-$clang_major-dev"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DWYVO_FUZZ=ON \
  -DWYVO_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWYVO_WERROR="$([ "${CI:-}" = true ] && echo ON || echo OFF)" >/dev/null
cmake --build build-fuzz -j "$(nproc)"

mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
  if [ ! -x "build-fuzz/fuzz/${target}_fuzzer" ]; then
    echo "no fuzz target named $target; there are:" \
      $(cd build-fuzz/fuzz && ls *_fuzzer | sed 's/_fuzzer$//')
    exit 1
  fi
done

# One fuzzer, for its own time; its status in build-fuzz/<target>.status.
run_fuzzer() {
  local target=$1
  mkdir -p "build-fuzz/corpus/$target"
  local status=0
  "build-fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$PWD/build-fuzz/findings/$target-" \
    "$PWD/build-fuzz/corpus/$target" "$PWD/fuzz/corpus/$target" \
    >"build-fuzz/$target.log" 2>&1 || status=$?
  echo "$status" >"build-fuzz/$target.status"
}

# The fuzzers side by side, each for its own time: a machine of several
# cores does them all in the time of one.
echo "== ${targets[*]}: $seconds s each, side by side"
for target in "${targets[@]}"; do run_fuzzer "$target" & done
wait

failed=0
for target in "${targets[@]}"; do
  log="build-fuzz/$target.log"
  status=$(cat "build-fuzz/$target.status")
  echo "== $target"
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb|SUMMARY|invariant)|ERROR' "$log" || true
  if compgen -G "build-fuzz/findings/$target-*" >/dev/null; then
    echo "finding in $target:" build-fuzz/findings/"$target"-*
    failed=1
    continue
  fi
  # A fuzzer that did not start, or ran no input, tested nothing.
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  if [ "$status" -ne 0 ] || [ "${units:-0}" -eq 0 ]; then
    echo "$target ended with status $status after ${units:-no} inputs:"
    tail -n 20 "$log"
    failed=1
  fi
done
exit "$failed"
