#!/usr/bin/env bash
# Builds RovoziRov and runs every test: once in a normal build (engine, commands,
# interface units, the real window end to end) and once with AddressSanitizer and
# UndefinedBehaviorSanitizer (engine and commands). Installs what is missing first.
# The last line is the combined count: "N passed, N failed".
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/deps.sh" || exit 1

jobs=$(nproc)
status=0
total_pass=0
total_fail=0

run_suite() { # name build-dir cmake-args...
  local name=$1 dir=$2
  shift 2
  echo "== $name: configure and build"
  if ! cmake -S . -B "$dir" -G Ninja "$@" >/dev/null || ! cmake --build "$dir" -j "$jobs"; then
    echo "$name: build failed"
    status=1
    total_fail=$((total_fail + 1))
    return
  fi
  echo "== $name: tests"
  local log="$dir/ctest.log"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  [[ $rc -eq 0 ]] || status=1
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [[ -n $line ]]; then
    local failed total
    failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$line")
    total_pass=$((total_pass + total - failed))
    total_fail=$((total_fail + failed))
  elif [[ $rc -ne 0 ]]; then
    total_fail=$((total_fail + 1))
  fi
}

run_suite "normal build" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite "sanitizer build" build-asan -DCMAKE_BUILD_TYPE=Debug -DROVOZIROV_SANITIZE=ON \
  -DROVOZIROV_BUILD_APP=OFF -DROVOZIROV_BUILD_BENCH=OFF

echo "$total_pass passed, $total_fail failed"
exit $status
