#!/usr/bin/env bash
# Where the windowed game's time goes while it is played: the real `vorlix` in a 1280 x 960
# window on a virtual X display (Xvfb, no graphics card), signed in, the man sent along the top
# line, and `perf record` on the whole process (every thread) for a few seconds of play. Prints
# the share of each thread, of each library and the top functions, and the shares of the
# picture, the sound, X11 and the game.
#
#   VORLIX_BIN=build/bench/vorlix bash bench/profile-play.sh
#
# SOUND (none or pulse: SDL's disk driver into /dev/null, or PulseAudio on a null sink) and
# SECONDS_OF_PLAY (10) change what is profiled. Needs perf (linux-perf).
set -u

fail() { echo "profile-play: $*" >&2; exit 1; }
bin=$(readlink -f "${VORLIX_BIN:-build/bench/vorlix}")
[ -x "$bin" ] || fail "no windowed game at $bin (set VORLIX_BIN)"
for tool in Xvfb xdotool perf; do command -v "$tool" >/dev/null || fail "$tool is missing"; done
play=${SECONDS_OF_PLAY:-10}

source "$(dirname "$0")/../tests/e2e/display.bash"
start_display 1280x1024 || fail "Xvfb cannot start: $(cat "$work/xvfb.log")"
pulse_pid=""
stop_all() {
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
  cleanup
}
trap stop_all EXIT

if [ "${SOUND:-none}" = pulse ]; then
  run="$work/pulse"
  mkdir -m 700 -p "$run"
  HOME="$run" XDG_RUNTIME_DIR="$run" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --load="module-null-sink sink_name=profile" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$run/native" \
    >"$work/pulse.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 100); do
    [ -S "$run/native" ] && break
    sleep 0.05
  done
  export PULSE_SERVER="unix:$run/native" SDL_AUDIODRIVER=pulseaudio
else
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
fi

mkdir -p "$work/game"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$bin" --dir "$work/game" --window 1280x960 >"$work/game.log" 2>&1 &
game_pid=$!
window=$(timeout 10 xdotool search --sync --name '^VORLIX' | head -1)
[ -n "$window" ] || fail "no window: $(cat "$work/game.log")"
xdotool windowfocus "$window" 2>/dev/null || true
sleep 1
xdotool type --delay 30 abc
xdotool key Return
sleep 0.5
xdotool key p
sleep 1.5
xdotool key Right
# Round the board: along the top line, down the right side, back along the bottom.
{ sleep 4.8; xdotool key Down; sleep 3.4; xdotool key Left; } &
sleep 0.3
perf record -q -F 20000 -g -p "$game_pid" -o "$work/perf.data" -- sleep "$play" \
  >"$work/perf.log" 2>&1 || fail "perf record failed: $(cat "$work/perf.log")"
kill "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=""

report() { perf report -i "$work/perf.data" --stdio --no-children -q "$@" 2>/dev/null; }
echo "Profile of play: $play s in a 1280 x 960 window, sound ${SOUND:-none}; $(report --sort comm -g none |
  awk '$1 ~ /%$/ { n++ } END { print n }') threads, $(perf report -i "$work/perf.data" --stats 2>/dev/null |
  awk '/SAMPLE events/ { print $3; exit }') samples"
echo
echo "By thread:"
report --sort comm | awk 'NF && $1 ~ /%$/ { print "  " $0 }' | head -8
echo
echo "By library:"
report --sort dso | awk 'NF && $1 ~ /%$/ { print "  " $0 }' | head -12
echo
echo "Top functions:"
report --sort dso,sym -g none | awk 'NF && $1 ~ /%$/ { print "  " $0 }' | head -20
echo
# The shares: the sound is SDL's audio thread with whatever it calls; X11 the X libraries on the
# main thread; the picture the conversion, the scaler and SDL's video on the main thread; the
# game everything else of the program's own on the main thread.
report --sort comm,dso,sym -g none | awk '
  NF && $1 ~ /%$/ {
    share = $1 + 0; thread = $2; dso = $3; sym = ""
    for (i = 5; i <= NF; i++) sym = sym " " $i
    if (thread ~ /^SDLAudio/) audio += share
    else if (dso ~ /libX|libxcb/) x11 += share
    else if (sym ~ /ScreenPicture|SharpScaler|Screen::render|Screen::row|SdlVideo|SDL_Blit|SDL_Upper|SDL_UpdateWindow|SDL_RenderPresent|SDL_UpdateTexture|SDL_SoftStretch|Blit/) picture += share
    else if (dso ~ /vorlix/) game += share
    else other += share
  }
  END {
    printf "Shares: picture %.0f %%, sound %.0f %%, X11 %.0f %%, game %.0f %%, the rest (kernel, C library, SDL events) %.0f %%\n",
      picture, audio, x11, game, other
  }'
