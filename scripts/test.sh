#!/usr/bin/env bash
# What CI runs (.ci/run): installs what is missing, starts a JACK server on the dummy driver and an
# Xvfb display of its own (scripts/with-services.sh), runs the concurrency stress tests with
# ThreadSanitizer (scripts/tsan.sh), then builds everything with AddressSanitizer and UBSan and
# runs every test. None may skip: one that finds no server fails (CORVANE_REQUIRE_SERVICES=1), and
# a skip for any other reason fails the run. Arguments go to the whole suite's ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${CORVANE_TEST_SERVICES:-}" != "running" ]; then
  exec env CORVANE_TEST_SERVICES=running bash "$root/scripts/with-services.sh" bash "$root/scripts/test.sh" "$@"
fi

bash "$root/scripts/tsan.sh"
build="${CORVANE_TEST_BUILD:-$root/build-test}"
jobs=$(nproc)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON -DCORVANE_BENCH=OFF
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
log=$(mktemp "${TMPDIR:-/tmp}/corvane-ctest.XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
ctest --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$log" || status=$?
if grep -q '(Skipped)$' "$log"; then
  echo "test.sh: tests skipped, which counts as a failure:" >&2
  grep '(Skipped)$' "$log" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
