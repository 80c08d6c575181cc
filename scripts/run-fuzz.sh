#!/usr/bin/env bash
# A short libFuzzer run of one target over a copy of its corpus (the fuzzer writes into it).
set -euo pipefail
bin=$1; corpus=$2
[ -x "$bin" ] || { echo "fuzz target $bin not built"; exit 1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
[ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
exec "$bin" -max_total_time="${VRAK_FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -timeout=10 "$work"
