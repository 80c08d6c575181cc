#!/usr/bin/env bash
# Plays the game on this machine: builds the programs (Release), starts the stand-in server with
# robots in three chairs of a table and the stand-in hall, which starts the client for one player.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)

usage() {
  cat <<EOF
usage: ./play.sh [options]

Builds vrak, vrak-server and vrak-hall (Release, in build/release), starts vrak-server on
127.0.0.1 with three robots at a table and vrak-hall, which starts vrak for you: in a window
where there is a desktop (DISPLAY or WAYLAND_DISPLAY set), else on the headless display, where
the client plays by trusteeship as with --headless. Ctrl-C, or closing the window, stops every
program it started. Each game's result (places, silver, score) is printed from the server's
one line per game.

  --headless        no window: the client plays by trusteeship, each game's result is printed
                    and the script ends after the games (exit code 0; not 0 on a failure or
                    time-out, with the reason)
  --games N         with --headless, the games to play (default 1)
  --timeout S       with --headless, give up after S seconds (default 900)
  --robot-delay MS  how long robots think before they play (default 800; 100 with --headless)
  --seed N          seed of the deals (default: new deals every run)
  --port N          the server's port (default 0: a free one, printed)
  --chair N         your chair, 0 to 3 (default 0; your partner sits opposite)
  --dir DIR         the run folder (default build/release/play): your settings and the client's
                    logs in home/, the hall's files in hall/ and system/, server.log, hall.log
                    and the programs' output (server.out, hall.out)
  --no-deps         do not look for missing Debian packages (scripts/deps.sh)
  --no-build        run the programs already built
  --help            this text
EOF
}

die() {
  echo "play.sh: $*" >&2
  exit 1
}

headless=0
games=1
timeout_s=900
robot_delay=""
seed=""
port=0
chair=0
run=""
deps=1
build_it=1
number() { [[ "$2" =~ ^[0-9]+$ ]] || die "$1 wants a number, not '$2' (--help lists the options)"; }
while [ $# -gt 0 ]; do
  case "$1" in
  --help | -h) usage; exit 0 ;;
  --headless) headless=1 ;;
  --no-deps) deps=0 ;;
  --no-build) build_it=0 ;;
  --games | --timeout | --robot-delay | --seed | --port | --chair | --dir)
    [ $# -ge 2 ] || die "$1 wants a value (--help lists the options)"
    case "$1" in
    --games) number "$1" "$2"; games=$2 ;;
    --timeout) number "$1" "$2"; timeout_s=$2 ;;
    --robot-delay) number "$1" "$2"; robot_delay=$2 ;;
    --seed) number "$1" "$2"; seed=$2 ;;
    --port) number "$1" "$2"; port=$2 ;;
    --chair) number "$1" "$2"; chair=$2 ;;
    --dir) run=$2 ;;
    esac
    shift
    ;;
  *) die "unknown option '$1' (--help lists the options)" ;;
  esac
  shift
done
[ "$chair" -le 3 ] || die "--chair is 0 to 3"
[ "$games" -ge 1 ] || die "--games is at least 1"
if [ $headless -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play.sh: no desktop here (DISPLAY and WAYLAND_DISPLAY are not set): playing headless"
  headless=1
fi
[ -n "$robot_delay" ] || robot_delay=$([ $headless -eq 1 ] && echo 100 || echo 800)

# ---- Packages and build
[ $deps -eq 0 ] || "$root/scripts/deps.sh"
build="$root/build/release"
bin="$build/bin"
if [ $build_it -eq 1 ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
  # CMAKE_BUILD_PARALLEL_LEVEL sets the jobs, as for any cmake build.
  cmake --build "$build" --target vrak vrak-server vrak-hall
fi
for p in vrak vrak-server vrak-hall; do
  [ -x "$bin/$p" ] || die "$bin/$p is not built (run without --no-build)"
done

# ---- The run folder
[ -n "$run" ] || run="$build/play"
mkdir -p "$run/home" "$run/hall" "$run/system"
run=$(cd "$run" && pwd)
[ -e "$run/home/skins" ] || ln -s "$root/skins" "$run/home/skins"
rm -f "$run/server.log" "$run/hall.log" "$run/server.out" "$run/hall.out"
export VRAK_SYSTEM_DIR="$run/system"
# SDL would turn SIGTERM into a quit event that the client does not take: stopping it is ours.
export SDL_NO_SIGNAL_HANDLERS=1
if [ $headless -eq 1 ]; then
  export VRAK_DISPLAY=headless VRAK_AUTOPLAY=1 SDL_AUDIODRIVER=dummy
  # The windows of this run meet in a folder of their own, apart from any desktop session.
  mkdir -p "$run/runtime"
  chmod 700 "$run/runtime"
  export XDG_RUNTIME_DIR="$run/runtime"
fi

# ---- The programs. The hall runs in a session of its own, with the client it starts, so that
# both stop together; Ctrl-C reaches only this script, which stops them all.
server_pid=""
hall_pid=""
# SIGTERM to the process (with "-", to its process group), SIGKILL after 5 s.
stop() {
  local target=$1 i
  kill -TERM -- "$target" 2>/dev/null || return 0
  for i in $(seq 50); do
    kill -0 -- "$target" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- "$target" 2>/dev/null || true
}
cleanup() {
  trap - EXIT INT TERM HUP
  [ -z "$hall_pid" ] || stop "-$hall_pid"
  [ -z "$server_pid" ] || stop "$server_pid"
  wait 2>/dev/null || true
  hall_pid=""
  server_pid=""
}
trap cleanup EXIT
trap 'echo "play.sh: stopped"; cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM HUP

server_args=(--port "$port" --robots on --robot-delay "$robot_delay" --log "$run/server.log")
[ -z "$seed" ] || server_args+=(--seed "$seed")
[ $headless -eq 0 ] || server_args+=(--pause 500)
"$bin/vrak-server" "${server_args[@]}" >"$run/server.out" 2>&1 </dev/null &
server_pid=$!
listening=""
for _ in $(seq 100); do
  listening=$(grep -m1 -o 'listening on .*' "$run/server.out" 2>/dev/null || true)
  [ -z "$listening" ] || break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$listening" ] || die "vrak-server did not start: $(cat "$run/server.out")"
port=${listening##*:}
echo "vrak-server on 127.0.0.1:$port (robot delay $robot_delay ms${seed:+, seed $seed}); run folder $run"

setsid "$bin/vrak-hall" --folder "$run/hall" --client "$bin/vrak" --client-home "$run/home" --port "$port" \
  --player "1001:$chair" --log "$run/hall.log" --exit-when-done >"$run/hall.out" 2>&1 </dev/null &
hall_pid=$!

# ---- Results: the server's line per game, "table T game N: finish <chairs in order out> flags F
# silver <4> score <4>".
shown=0
show_results() {
  local line n=0
  while IFS= read -r line; do
    n=$((n + 1))
    [ $n -gt $shown ] || continue
    shown=$n
    read -r -a w <<<"${line#*: finish}"
    local order=() silver=() score=() i=0 part=order
    for word in "${w[@]}"; do
      case "$word" in
      flags) part=flags ;;
      silver) part=silver ;;
      score) part=score ;;
      *)
        case $part in
        order) order+=("$word") ;;
        silver) silver+=("$word") ;;
        score) score+=("$word") ;;
        esac
        ;;
      esac
    done
    local mine=${score[$chair]:-0} side="a draw for your side"
    [[ "${mine#+}" =~ ^-?[0-9]+$ ]] || mine=0
    [ "${mine#+}" -le 0 ] || side="your side won"
    [ "${mine#+}" -ge 0 ] || side="your side lost"
    echo "game $n: $side (score ${score[$chair]:-?}, silver ${silver[$chair]:-?})"
    for c in 0 1 2 3; do
      # The one chair left holding cards comes last.
      local place="-" who="robot"
      [ ${#order[@]} -ne 3 ] || place=4
      for i in "${!order[@]}"; do
        [ "${order[$i]}" != "$c" ] || place=$((i + 1))
      done
      [ "$c" != "$chair" ] || who="you"
      [ "$c" != $(((chair + 2) % 4)) ] || who="your partner (robot)"
      printf '  chair %d %-21s place %s  silver %s  score %s\n' "$c" "$who" "$place" "${silver[$c]:-?}" \
        "${score[$c]:-?}"
    done
  done < <(grep ': finish ' "$run/server.out" || true)
}

if [ $headless -eq 0 ]; then
  echo "vrak runs in its window; close it (or press Ctrl-C) to stop"
  while kill -0 "$hall_pid" 2>/dev/null; do
    show_results
    sleep 0.5
  done
  show_results
  code=$(grep -o 'ended: exit code [0-9]*' "$run/hall.out" | tail -1 | grep -o '[0-9]*$' || true)
  [ "${code:-0}" = 0 ] || die "vrak ended with exit code $code; logs in $run (hall.out, home/*.log)"
  exit 0
fi

echo "vrak plays by trusteeship: $games game(s), at most $timeout_s s"
start=$SECONDS
while [ $shown -lt "$games" ]; do
  show_results
  [ $shown -lt "$games" ] || break
  if ! kill -0 "$hall_pid" 2>/dev/null; then
    die "the client ended after $shown of $games game(s); logs in $run (hall.out, home/*.log, server.log)"
  fi
  if ! kill -0 "$server_pid" 2>/dev/null; then
    die "vrak-server ended after $shown of $games game(s): $(tail -5 "$run/server.out")"
  fi
  if [ $((SECONDS - start)) -ge "$timeout_s" ]; then
    die "time-out: $shown of $games game(s) in $timeout_s s; logs in $run"
  fi
  sleep 0.5
done
echo "played $games game(s) in $((SECONDS - start)) s"
