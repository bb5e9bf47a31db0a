#!/usr/bin/env bash
# What the windowed game costs the desktop: the share of one core it takes at the menu, while it
# waits for the key that starts a screen, and while it plays; its peak memory; and the time from
# starting it to its first picture. Runs the real game on a virtual X display (Xvfb), so the
# figures include drawing through X but no graphics card.
#
#   VORLIX_BIN=build/release/vorlix bash bench/desktop-cost.sh
set -u

fail() { echo "desktop-cost: $*" >&2; exit 1; }
bin=${VORLIX_BIN:-build/release/vorlix}
[ -x "$bin" ] || fail "no windowed game at $bin (set VORLIX_BIN)"
bin=$(readlink -f "$bin")
for tool in Xvfb xdotool od awk; do command -v "$tool" >/dev/null || fail "$tool is missing"; done
seconds=${MEASURE_SECONDS:-10}

source "$(dirname "$0")/../tests/e2e/display.bash"

start_display 1280x1024 -fbdir "$work" || fail "Xvfb cannot start: $(cat "$work/xvfb.log")"
fb="$work/Xvfb_screen0"

# Reads one pixel of the virtual screen as RRGGBB, straight from Xvfb's frame buffer file.
be32() { od -An -N4 -j "$2" -tu1 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
header=$(be32 "$fb" 0)
bytes_per_line=$(be32 "$fb" 48)
colours=$(be32 "$fb" 76)
data=$((header + colours * 12))
root_pixel() {
  od -An -N3 -j $((data + $2 * bytes_per_line + $1 * 4)) -tx1 "$fb" | awk '{ print toupper($3 $2 $1) }'
}

# CPU time of the whole process (every thread), in nanoseconds.
cpu_ns() { cat /proc/"$game_pid"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
share() {  # percent of one core over the next $1 seconds
  local a b
  a=$(cpu_ns)
  sleep "$1"
  b=$(cpu_ns)
  awk -v a="$a" -v b="$b" -v s="$1" 'BEGIN { printf "%.2f", (b - a) / (s * 1e7) }'
}

mkdir "$work/game"
cd "$work/game"
start_ns=$(date +%s%N)
# The table goes to the scratch folder, and the player's own settings stay out of the figures.
XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk} SDL_DISKAUDIOFILE=/dev/null \
  "$bin" --dir "$work/game" >"$work/game.log" 2>&1 &
game_pid=$!

# The window opens 1280 x 960, centred on the 1280 x 1024 display; the game's first picture is
# the title bar over the sign-in prompt (its middle is cyan).
first_frame_ms=""
for _ in $(seq 4000); do
  if [ "$(root_pixel 450 34)" = "00AAAA" ]; then
    first_frame_ms=$((($(date +%s%N) - start_ns) / 1000000))
    break
  fi
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.log")"
done
[ -n "$first_frame_ms" ] || fail "no first picture within the time allowed"
window=$(timeout 10 xdotool search --sync --name '^VORLIX$' | head -1)

sleep 1
prompt=$(share "$seconds")
xdotool type --delay 30 abc
xdotool key Return
sleep 1
menu=$(share "$seconds")
xdotool key p
# The board is up when the top left of the grid shows cyan.
for _ in $(seq 300); do
  [ "$(root_pixel 40 83)" = "55FFFF" ] && break
  sleep 0.05
done
sleep 1
waiting=$(share "$seconds")

# Play: the man runs along the top line until the seeker catches him, three lives long. Each
# board waits for its start key once its top line is all cyan again.
board_waiting() {
  local deadline=$((SECONDS + 30))
  until [ "$(root_pixel 82 82)" = "55FFFF" ]; do
    [ $SECONDS -lt $deadline ] || fail "no fresh board"
    sleep 0.1
  done
  sleep 0.5
}
playing_ns=0
playing_s=0
for _ in 1 2 3; do
  board_waiting
  xdotool key Right
  sleep 0.2
  a=$(cpu_ns)
  sleep 4
  b=$(cpu_ns)
  [ "$(root_pixel 82 82)" = "FF5555" ] || fail "the man did not paint the top line"
  playing_ns=$((playing_ns + b - a))
  playing_s=$((playing_s + 4))
done
playing=$(awk -v n="$playing_ns" -v s="$playing_s" 'BEGIN { printf "%.2f", n / (s * 1e7) }')
peak_kb=$(awk '/^VmHWM/ { print $2 }' /proc/"$game_pid"/status)
size=$(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry/ { print $2 }')

cat <<REPORT
VORLIX desktop cost ($(uname -m), $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo))
  window                         ${size:-?} on Xvfb 1280x1024, sound: ${SDL_AUDIODRIVER:-disk}
  start to first frame           ${first_frame_ms} ms
  CPU, sign-in prompt            ${prompt} % of a core
  CPU, menu                      ${menu} % of a core
  CPU, waiting for the start key ${waiting} % of a core
  CPU, playing                   ${playing} % of a core
  peak memory (VmHWM)            $((peak_kb / 1024)) MiB
REPORT
