#!/usr/bin/env bash
# What the windowed game costs the desktop, side by side with the floor: a minimal SDL2 program
# that opens a window and shows a 320 x 200 picture changed 18.2 times a second (vorlix_floor,
# built with the benchmarks), with and without a sound device open. Both run on a virtual X
# display (Xvfb, no graphics card), in one interleaved run of several rounds, without a sound
# server (SDL's disk driver into /dev/null) and with one (PulseAudio on a null sink, started
# here in a scratch folder). With the server, every share of a core is the program's and the
# server's together. Each figure is printed as the median over the rounds with its range, and
# as the ratio of the game's median to the floor's.
#
#   VORLIX_BIN=build/bench/vorlix VORLIX_FLOOR=build/bench/bench/vorlix_floor \
#     bash bench/desktop-cost.sh
#
# ROUNDS (3), MEASURE_SECONDS (4: the length of each measurement), SOUND ("none pulse") and
# SIZES ("640x480 1280x960 2560x1600") change what is measured.
set -u

fail() { echo "desktop-cost: $*" >&2; exit 1; }
bin=${VORLIX_BIN:-build/release/vorlix}
floor=${VORLIX_FLOOR:-build/bench/bench/vorlix_floor}
[ -x "$bin" ] || fail "no windowed game at $bin (set VORLIX_BIN)"
[ -x "$floor" ] || fail "no floor program at $floor (set VORLIX_FLOOR)"
bin=$(readlink -f "$bin")
floor=$(readlink -f "$floor")
for tool in Xvfb xdotool od awk python3; do command -v "$tool" >/dev/null || fail "$tool is missing"; done
rounds=${ROUNDS:-3}
seconds=${MEASURE_SECONDS:-4}
sounds=${SOUND:-none pulse}
sizes=${SIZES:-640x480 1280x960 2560x1600}
if [[ " $sounds " == *" pulse "* ]] && ! { command -v pulseaudio && command -v pactl; } >/dev/null; then
  fail "pulseaudio is missing (apt-get install pulseaudio, or SOUND=none)"
fi

source "$(dirname "$0")/../tests/e2e/display.bash"

# Room for a 2560 x 1600 window; without a window manager each window opens centred.
screen_w=2560
screen_h=1664
start_display "${screen_w}x${screen_h}" -fbdir "$work" || fail "Xvfb cannot start: $(cat "$work/xvfb.log")"
fb="$work/Xvfb_screen0"
pulse_pid=""
floor_pid=""
stop_all() {
  [ -n "$floor_pid" ] && kill -KILL "$floor_pid" 2>/dev/null
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
  cleanup
}
trap stop_all EXIT

# ---------------------------------------------------------------- the screen and the programs

# Reads one pixel of the virtual screen as RRGGBB, straight from Xvfb's frame buffer file.
be32() { od -An -N4 -j "$2" -tu1 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
header=$(be32 "$fb" 0)
bytes_per_line=$(be32 "$fb" 48)
colours=$(be32 "$fb" 76)
data=$((header + colours * 12))
root_pixel() {
  od -An -N3 -j $((data + $2 * bytes_per_line + $1 * 4)) -tx1 "$fb" | awk '{ print toupper($3 $2 $1) }'
}
# The root pixel (as "X Y") that shows pixel (x, y) of the 320 x 200 picture in a centred window
# of WxH: the picture is the widest 4:3 rectangle that fits, centred in the window.
picture_at() {  # SIZE X Y
  local w=${1%x*} h=${1#*x} pw ph
  pw=$w
  ph=$(((w * 3 + 2) / 4))
  if [ "$ph" -gt "$h" ]; then
    ph=$h
    pw=$(((h * 4 + 1) / 3))
    [ "$pw" -gt "$w" ] && pw=$w
  fi
  echo $(((screen_w - w) / 2 + (w - pw) / 2 + ($2 * 2 + 1) * pw / 640)) \
    $(((screen_h - h) / 2 + (h - ph) / 2 + ($3 * 2 + 1) * ph / 400))
}
window_pixel() {  # SIZE X Y
  root_pixel $(picture_at "$@")
}

# Starts a program and waits for its first picture: the cyan 00AAAA at pixel (115, 0) of the
# picture (the game's title bar; all of the floor's picture). Prints the milliseconds from the
# start to that picture and the program's process id. The program runs on.
launch() {  # SIZE COMMAND...
  local size=$1
  shift
  python3 - "$fb" "$data" "$bytes_per_line" $(picture_at "$size" 115 0) "$@" <<'PYTHON'
import mmap, os, subprocess, sys, time
fb, data, line, x, y = sys.argv[1], *map(int, sys.argv[2:6])
command = sys.argv[6:]
with open(fb, "rb") as f:
    screen = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
    at = data + y * line + x * 4
    start = time.monotonic()
    program = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=open("game.log", "ab"))
    while screen[at:at + 3] != b"\xaa\xaa\x00":
        if program.poll() is not None or time.monotonic() - start > 20:
            print("0", program.pid)
            sys.exit(1)
        time.sleep(0.0002)
    print("%.1f" % ((time.monotonic() - start) * 1000), program.pid)
PYTHON
}

# CPU time of every thread of the given processes, in nanoseconds.
cpu_ns() {
  local pid
  for pid in "$@"; do cat /proc/"$pid"/task/*/schedstat 2>/dev/null; done |
    awk '{ s += $1 } END { printf "%.0f\n", s }'
}
# The share of one core the given processes (and the sound server) take over $seconds.
share() {
  local a b
  a=$(cpu_ns "$@" $pulse_pid)
  sleep "$seconds"
  b=$(cpu_ns "$@" $pulse_pid)
  awk -v a="$a" -v b="$b" -v s="$seconds" 'BEGIN { printf "%.3f", (b - a) / (s * 1e7) }'
}
# The wake-ups a second of every thread of the process $1 over $seconds: their voluntary
# context switches, each a sleep that ended.
wakeups() {
  local a b
  a=$(cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }')
  sleep "$seconds"
  b=$(cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }')
  awk -v a="$a" -v b="$b" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / s }'
}
peak_mib() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' /proc/"$1"/status; }

# ---------------------------------------------------------------- the sound server

source "$(dirname "$0")/pulse.bash"
no_server() {
  stop_pulse
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
}

# ---------------------------------------------------------------- one round

# Figures go to $work/figures as lines "SOUND FIGURE WHO VALUE".
record() { echo "$sound $1 $2 $3" >>"$work/figures"; }
cd "$work"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

floor_round() {  # SIZE AUDIO(0/1)
  local size=$1 who=floor
  local args=(--window "$size")
  if [ "$2" = 1 ]; then
    args+=(--audio)
    who=floor+sound
  fi
  pulse_quiet
  read -r ms floor_pid < <(launch "$size" "$floor" "${args[@]}")
  [ "$ms" != 0 ] || fail "the floor showed no picture at $size"
  [ "$size" = 1280x960 ] && [ "$2" = 0 ] && record first-frame "$who" "$ms"
  sleep 1
  record "cpu-$size" "$who" "$(share "$floor_pid")"
  [ "$size" = 1280x960 ] && record wakeups-1280x960 "$who" "$(wakeups "$floor_pid")"
  record "memory-$size" "$who" "$(peak_mib "$floor_pid")"
  kill "$floor_pid"
  wait "$floor_pid" 2>/dev/null
  floor_pid=""
}

game_round() {  # SIZE
  local size=$1
  rm -rf "$work/game"
  mkdir -p "$work/game"
  pulse_quiet
  read -r ms game_pid < <(launch "$size" "$bin" --dir "$work/game" --window "$size")
  [ "$ms" != 0 ] || fail "the game showed no picture at $size: $(tail -5 "$work/game.log")"
  local window
  window=$(timeout 10 xdotool search --sync --name '^VORLIX' | head -1)
  xdotool windowfocus "$window" 2>/dev/null || true
  if [ "$size" = 1280x960 ]; then
    record first-frame game "$ms"
    sleep 1
    record cpu-waiting game "$(share "$game_pid")"
    record wakeups-waiting game "$(wakeups "$game_pid")"
  fi
  xdotool type --delay 30 abc
  xdotool key Return
  sleep 0.5
  if [ "$size" = 1280x960 ]; then
    # At the menu's prompt nothing on the screen changes by itself.
    sleep 0.5
    record cpu-menu game "$(share "$game_pid")"
    record wakeups-menu game "$(wakeups "$game_pid")"
  fi
  xdotool key p
  # The board is up when the top left of the grid shows cyan; its top line is cyan till the
  # man paints it red.
  local deadline=$((SECONDS + 30))
  until [ "$(window_pixel "$size" 10 10)" = 55FFFF ] && [ "$(window_pixel "$size" 20 10)" = 55FFFF ]; do
    [ $SECONDS -lt $deadline ] || fail "no board at $size"
    sleep 0.05
  done
  sleep 0.5
  xdotool key Right
  sleep 0.3
  # The man reaches the far corner some 4.5 s after he starts: play is measured before that.
  record "cpu-$size" game "$(seconds=$((seconds < 4 ? seconds : 4)) share "$game_pid")"
  [ "$(window_pixel "$size" 20 10)" = FF5555 ] || fail "the man did not paint the top line at $size"
  record "memory-$size" game "$(peak_mib "$game_pid")"
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=""
}

: >"$work/figures"
for round in $(seq "$rounds"); do
  for sound in $sounds; do
    if [ "$sound" = pulse ]; then start_pulse; else no_server; fi
    for size in $sizes; do
      floor_round "$size" 0
      game_round "$size"
      floor_round "$size" 1
    done
    # The server alone, with nobody playing.
    if [ "$sound" = pulse ]; then
      pulse_quiet
      record cpu-server-alone server "$(share)"
    fi
  done
  echo "desktop-cost: round $round of $rounds done" >&2
done
stop_pulse

# ---------------------------------------------------------------- the table

figure_name() {
  case $1 in
    first-frame) echo "start to first frame (ms)" ;;
    cpu-waiting) echo "CPU waiting at the sign-in (% of a core)" ;;
    cpu-menu) echo "CPU waiting at the menu (% of a core)" ;;
    wakeups-waiting) echo "wake-ups a second at the sign-in" ;;
    wakeups-menu) echo "wake-ups a second at the menu" ;;
    wakeups-*) echo "wake-ups a second playing at ${1#wakeups-}" ;;
    cpu-server-alone) echo "CPU of the server alone (% of a core)" ;;
    cpu-*) echo "CPU playing at ${1#cpu-} (% of a core)" ;;
    memory-*) echo "peak memory at ${1#memory-} (MiB)" ;;
  esac
}

echo "VORLIX desktop cost against the floor ($(uname -m), $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo))"
echo "Xvfb ${screen_w}x${screen_h}, no window manager; $rounds rounds of $seconds s; median [range]; the floor's figures waiting are its figures at 1280x960"
echo "Targets at the sign-in, with the sound server: at most 5 wake-ups a second, at most 0.05 % of a core (game and server)"
for sound in $sounds; do
  if [ "$sound" = pulse ]; then
    echo
    echo "With a sound server: PulseAudio on a null sink (program and server together)"
  else
    echo
    echo "Without a sound server: SDL's disk driver into /dev/null"
  fi
  printf '| %-44s | %-22s | %-22s | %-22s | %-9s | %-12s |\n' figure game floor "floor + sound" game/floor "game/(floor + sound)"
  printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..24})" \
    "$(printf -- '-%.0s' {1..24})" "$(printf -- '-%.0s' {1..24})" "$(printf -- '-%.0s' {1..11})" "$(printf -- '-%.0s' {1..14})"
  figures="first-frame cpu-waiting cpu-menu wakeups-waiting wakeups-menu"
  for size in $sizes; do figures="$figures cpu-$size"; done
  for size in $sizes; do figures="$figures memory-$size"; done
  [ "$sound" = pulse ] && figures="$figures cpu-server-alone"
  for figure in $figures; do
    base=$figure
    case $figure in
      cpu-waiting | cpu-menu) base=cpu-1280x960 ;;
      wakeups-waiting | wakeups-menu) base=wakeups-1280x960 ;;
    esac
    awk -v sound="$sound" -v figure="$figure" -v base="$base" -v name="$(figure_name "$figure")" '
      function stats(key,    n, i, j, t, v) {
        n = split(values[key], v, " ")
        if (n == 0) return ""
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
        median[key] = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        return sprintf("%.3g [%.3g-%.3g]", median[key], v[1], v[n])
      }
      function ratio(a, b) {
        if (!(a in median) || !(b in median)) return "-"
        if (median[b] == 0) return "-"
        return sprintf("%.2f", median[a] / median[b])
      }
      $1 == sound && ($2 == figure || $2 == base) { values[$2 " " $3] = values[$2 " " $3] " " $4 }
      END {
        game = stats(figure " game"); server = stats(figure " server")
        f = stats(base " floor"); fs = stats(base " floor+sound")
        if (figure == "cpu-server-alone") { game = server; f = "-"; fs = "-" }
        if (figure == "first-frame") fs = "-"
        printf "| %-44s | %-22s | %-22s | %-22s | %-9s | %-12s |\n", name, game, f, fs,
          ratio(figure " game", base " floor"), ratio(figure " game", base " floor+sound")
      }' "$work/figures"
  done
done
