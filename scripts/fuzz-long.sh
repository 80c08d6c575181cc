#!/usr/bin/env bash
# Runs the fuzz targets of the fuzz build long, one after the other, each over a copy of its
# corpus that grows as the fuzzer finds inputs, and prints what each did: runs, time, coverage,
# corpus and what it found. Found inputs (crash-*, leak-*, timeout-*, oom-*) are kept beside
# the copy; a regression test or a corpus file is made of each by hand.
#
#   scripts/fuzz-long.sh [--runs N] [--time SECONDS] [--jobs N] [--workers N] [--keep-going]
#                        [--build DIR] [--out DIR] [target...]
#
# --runs      runs per target (default 1000000; 0 = no bound)
# --time      seconds per target at most (default 0 = no bound)
# --jobs      targets run side by side (default 1)
# --workers   processes per target sharing its corpus, the runs split among them (default 1);
#             the slow whole-client targets reach a million runs in hours this way
# --keep-going  a finding does not end the run (libFuzzer's fork mode, one worker)
# --build     the fuzz build (default build/fuzz; built first with cmake --build)
# --out       where the corpora and findings go (default <build>/long)
# target...   names of targets (default all, e.g. fuzz_client_notify)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=1000000 seconds=0 jobs=1 workers=1 build=build/fuzz out=
targets=() mode=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --workers) workers=$2; shift 2 ;;
    --keep-going) mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1); shift ;;
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
out=${out:-$build/long}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVRAK_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build "$build" -j "${VRAK_BUILD_JOBS:-6}" >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz-targets/*; do targets+=("$(basename "$f")"); done
fi

run_one() {
  local name=$1 bin="$build/bin/$1" dir="$out/$1"
  [ -x "$bin" ] || { echo "$name: not built" >"$dir.summary"; return; }
  mkdir -p "$dir/corpus" "$dir/found"
  local seeds
  seeds=$(cat "$build/fuzz-targets/$name" 2>/dev/null || true)
  [ -n "$seeds" ] && [ -d "$seeds" ] && cp -rn "$seeds"/. "$dir/corpus"/
  local abs_dir abs_bin
  abs_dir=$(cd "$dir" && pwd)
  abs_bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
  # Workers share the corpus and each takes its part of the runs.
  local split=("${mode[@]}") per_worker=$runs
  if [ "$workers" -gt 1 ]; then
    split=(-jobs="$workers" -workers="$workers")
    per_worker=$(( (runs + workers - 1) / workers ))
  fi
  rm -rf "$dir/work" && mkdir -p "$dir/work"
  local start end status=0 last done_runs cov ft corp found
  start=$(date +%s)
  (cd "$dir/work" && "$abs_bin" "${split[@]}" -runs="$per_worker" -max_total_time="$seconds" -rss_limit_mb=4096 \
     -timeout=30 -print_final_stats=1 -artifact_prefix="$abs_dir/found/" "$abs_dir/corpus" >"$abs_dir/log" 2>&1) ||
    status=$?
  end=$(date +%s)
  if [ "$workers" -gt 1 ]; then
    # Each worker writes fuzz-K.log where it runs and ends with "Done N runs in S second(s)".
    done_runs=$(cat "$dir"/work/fuzz-*.log | sed -nE 's/^Done ([0-9]+) runs.*/\1/p' | awk '{s += $1} END {print s + 0}')
    last=$(grep -hE '^#[0-9]+' "$dir"/work/fuzz-*.log | tail -1 || true)
  else
    # The last status line: "#N DONE cov: C ft: F corp: K/S ..." (fork mode: "#N: cov: C ft: F corp: K ...").
    last=$(grep -E '^#[0-9]+' "$dir/log" | tail -1 || true)
    done_runs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")
  fi
  cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$last")
  ft=$(sed -nE 's/.*ft: ([0-9]+).*/\1/p' <<<"$last")
  corp=$(sed -nE 's/.*corp: ([0-9]+(\/[0-9]+[a-zA-Z]*)?).*/\1/p' <<<"$last")
  found=$(find "$dir/found" -type f | wc -l)
  printf '%-24s runs %-9s time %6ss  cov %-6s ft %-7s corpus %-12s found %s  exit %s\n' \
    "$name" "${done_runs:-?}" "$((end - start))" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$found" "$status" \
    >"$dir.summary"
}

mkdir -p "$out"
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true
for t in "${targets[@]}"; do cat "$out/$t.summary"; done
for t in "${targets[@]}"; do
  if [ -d "$out/$t/found" ] && [ -n "$(ls -A "$out/$t/found")" ]; then
    echo "findings of $t:"; ls "$out/$t/found"
  fi
done
