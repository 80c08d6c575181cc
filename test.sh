#!/usr/bin/env bash
# Installs what is missing, builds everything (Debug, sanitizers) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
jobs=$(nproc)

# The fuzz targets need clang and libFuzzer: a build of their own beside the main one.
if [ -f tests/fuzz/CMakeLists.txt ]; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVRAK_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build/fuzz -j "$jobs"
  fuzz=(-DVRAK_FUZZ_BIN_DIR="$PWD/build/fuzz/bin")
else
  fuzz=()
fi

cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug "${fuzz[@]}" >/dev/null
cmake --build build/debug -j "$jobs"
(cd build/debug && ctest --output-on-failure -j "$jobs" --timeout 600)

# A whole game as ./play.sh plays it: the Release programs, the client playing by trusteeship.
CMAKE_BUILD_PARALLEL_LEVEL="$jobs" timeout 900 ./play.sh --headless --no-deps --seed 1 --robot-delay 0 \
  --timeout 600 --dir build/release/ci-play
