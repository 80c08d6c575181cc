#!/usr/bin/env bash
# Builds the Release tree with the benchmarks and runs the ones that give the client's goals,
# printing one table: each figure beside its reference and their ratio. A benchmark that is
# not (yet) built is listed as "not built", so the table keeps its rows as benchmarks land.
#
#   scripts/bench.sh [--build DIR] [--no-build]
#
# The rows look for these programs and benchmark names (bench/README.md):
#   request round trip     bench_framework_request ("Ratio of medians: SendRequest / bare")
#   notification latency  bench_frame_notify BM_NotificationToItsHandler / BM_BarePostMessage
#   table OnDraw          table_view_bench BM_TableFullPaint / BM_MemcpyFrame
#   throw to redrawn hand bench_game_throw ("Ratio of medians: click to redrawn hand / request alone")
#   start via the hall    bench_hall BM_VrakStartToGameReady / BM_ProcessStartReference
#   idle CPU at the table table_view_bench BM_IdleBetweenTurns (counter cpu_percent_of_core)
#   resident memory       bench_memory ("ratio")
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
do_build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --no-build) do_build=0; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

if [ "$do_build" = 1 ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRAK_BENCH=ON >/dev/null
  cmake --build "$build" -j "${VRAK_BUILD_JOBS:-6}" >/dev/null
fi
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VRAK_DISPLAY=headless SDL_AUDIODRIVER=dummy

# gbench <program> <benchmark> <reference> : runs the two with JSON output into $work.
gbench() {
  local program=$1 out="$work/$(basename "$1")-$2.json"
  [ -x "$bin/$program" ] || return 1
  "$bin/$program" --benchmark_list_tests=true 2>/dev/null | grep -qx "$2.*" || return 1
  "$bin/$program" --benchmark_filter="^($2|$3)(/|$)" --benchmark_format=json --benchmark_out="$out" \
    --benchmark_out_format=json >/dev/null 2>"$work/err" || return 1
  echo "$out"
}

rows="$work/rows"
: >"$rows"
row() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" >>"$rows"; }

# The ratio of two gbench entries: their median counters when they have them, else real time.
ratio_of() {
  python3 - "$1" "$2" "$3" <<'PY'
import json, sys
path, name, ref = sys.argv[1:]
data = json.load(open(path))["benchmarks"]
def pick(n):
    for b in data:
        if b["name"].split("/")[0] == n and b.get("run_type", "iteration") == "iteration":
            for key in ("median_us", "median_ms"):
                if key in b:
                    return b[key], key.split("_")[1]
            return b["real_time"], b.get("time_unit", "ns")
    return None, None
scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
v, vu = pick(name)
r, ru = pick(ref)
if v is None or r is None or r == 0:
    print("failed\t-\t-")
else:
    print("%.3g %s\t%.3g %s\t%.2f" % (v, vu, r, ru, v * scale[vu] / (r * scale[ru])))
PY
}

gbench_row() {  # <label> <program> <benchmark> <reference>
  local label=$1 program=$2 name=$3 ref=$4 out
  if out=$(gbench "$program" "$name" "$ref"); then
    IFS=$'\t' read -r v r q < <(ratio_of "$out" "$name" "$ref")
    row "$label" "$v" "$r" "$q"
  else
    row "$label" "not built" "" ""
  fi
}

# 1. Request round trip against the bare socket.
if [ -x "$bin/bench_framework_request" ]; then
  out=$("$bin/bench_framework_request" 2>&1 || true)
  game=$(sed -nE 's/^SendRequest .*median ([0-9.]+) us.*/\1 us/p' <<<"$out" | head -1)
  bare=$(sed -nE 's/^Bare socket .*median ([0-9.]+) us.*/\1 us/p' <<<"$out" | head -1)
  ratio=$(sed -nE 's/^Ratio of medians: SendRequest \/ bare ([0-9.]+).*/\1/p' <<<"$out" | head -1)
  row "request round trip / bare socket" "${game:-failed}" "${bare:--}" "${ratio:--}"
else
  row "request round trip / bare socket" "not built" "" ""
fi
# 2. Notification latency against a bare post.
gbench_row "notification to handler / bare post" bench_frame_notify BM_NotificationToItsHandler BM_BarePostMessage
# 3. The table pane's OnDraw (its full paint) against a copy of the frame.
gbench_row "table OnDraw / memcpy" table_view_bench BM_TableFullPaint BM_MemcpyFrame
# Beside it, what exists: the own hand's redraw and a table scene of the drawing layer.
gbench_row "  own hand redraw / memcpy of its rect" card_board_bench BM_RedrawOwnHand BM_MemcpyHandRect
gbench_row "  GDI table scene / memcpy frame" gdi_bench BM_TableScene BM_MemcpyFrame
# 4. A throw click to the redrawn hand, against the throw request alone.
if [ -x "$bin/bench_game_throw" ]; then
  out=$("$bin/bench_game_throw" 2>&1 || true)
  click=$(sed -nE 's/^Click on a card .*median ([0-9.]+) us.*/\1 us/p' <<<"$out" | head -1)
  request=$(sed -nE 's/^The throw request alone.*median ([0-9.]+) us.*/\1 us/p' <<<"$out" | head -1)
  ratio=$(sed -nE 's/^Ratio of medians: click to redrawn hand \/ request alone ([0-9.]+).*/\1/p' <<<"$out" | head -1)
  row "throw click to redrawn hand / request alone" "${click:-failed}" "${request:--}" "${ratio:--}"
else
  row "throw click to redrawn hand / request alone" "not built" "" ""
fi
# 5. The client's start through the hall to its main window, against a bare process start.
gbench_row "start via hall to main window / process start" bench_hall BM_VrakStartToGameReady \
  BM_ProcessStartReference
gbench_row "  framework test client, the same" bench_hall BM_ClientStartToGameReady BM_ProcessStartReference
# 6. Idle CPU at the table, as a share of one core.
if [ -x "$bin/table_view_bench" ]; then
  if out=$(gbench table_view_bench BM_IdleBetweenTurns BM_IdleBetweenTurns); then
    cpu=$(python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["benchmarks"][0]; print("%.2f %%" % b.get("cpu_percent_of_core", float("nan")))' "$out")
    row "idle CPU at the table (share of a core)" "$cpu" "100 %" "$(python3 -c 'import sys; print("%.4f" % (float(sys.argv[1].split()[0]) / 100))' "$cpu" 2>/dev/null || echo -)"
  else
    row "idle CPU at the table (share of a core)" "failed" "" ""
  fi
else
  row "idle CPU at the table (share of a core)" "not built" "" ""
fi
# 7. Resident memory with the skin and every face loaded.
if [ -x "$bin/bench_memory" ]; then
  out=$("$bin/bench_memory" 2>&1 || true)
  mem=$(sed -nE 's/.*loaded: ([0-9.]+ MB).*/\1/p' <<<"$out")
  bare=$(sed -nE 's/.*bare process ([0-9.]+ MB).*/\1/p' <<<"$out")
  ratio=$(sed -nE 's/.*ratio ([0-9.]+).*/\1/p' <<<"$out")
  row "resident memory, skin and faces / bare process" "${mem:-failed}" "${bare:--}" "${ratio:--}"
else
  row "resident memory, skin and faces / bare process" "not built" "" ""
fi

printf '%-48s %-14s %-14s %s\n' "figure / reference" "figure" "reference" "ratio"
printf '%-48s %-14s %-14s %s\n' "------------------" "------" "---------" "-----"
while IFS=$'\t' read -r label v r q; do
  printf '%-48s %-14s %-14s %s\n' "$label" "$v" "$r" "$q"
done <"$rows"
