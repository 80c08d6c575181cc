#!/bin/sh
# Soak run, outside CI: four vrak clients play game after game at one vrak-server table
# (VRAK_SOAK_GAMES, default 20) and each client's memory, threads, windows and GDI/user objects
# after the last game are compared with those after the second. Prints a line per game.
#   scripts/soak.sh [build-folder]     (default build/debug, built beforehand)
set -eu
build=${1:-build/debug}
test_bin="$build/bin/e2e_table_test"
if [ ! -x "$test_bin" ]; then
  echo "soak: $test_bin is missing; build first (cmake --build $build)" >&2
  exit 2
fi
# A sanitizer build keeps freed memory in quarantine for a while, which would read as growth.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:quarantine_size_mb=0}"
exec "$test_bin" --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Soak*'
