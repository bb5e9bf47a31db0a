#!/usr/bin/env bash
# How the window's sound keeps time under a sound server: the game with every cue (a box, a lit
# box, the extra man's tune, the catch tone, the fanfare, the menu's beep; vorlix_cue_game)
# watched in the real window on a virtual display, its sound played into PulseAudio's null sink
# and recorded from the sink's monitor; then every tone the game put on its timeline (the
# runner's snapshot of the same replay) is looked for in the recording. Prints the worst
# lateness of any tone and how many came out shortened.
#
#   VORLIX_BIN=build/bench/vorlix VORLIX_HEADLESS=build/bench/vorlix-headless \
#     VORLIX_CUE_GAME=build/bench/bench/vorlix_cue_game bash bench/sound-timing.sh
#
# KEEP=DIR keeps the recording and the snapshot in DIR.
set -u

fail() { echo "sound-timing: $*" >&2; exit 1; }
bin=$(readlink -f "${VORLIX_BIN:-build/bench/vorlix}")
headless=$(readlink -f "${VORLIX_HEADLESS:-build/bench/vorlix-headless}")
cue_game=$(readlink -f "${VORLIX_CUE_GAME:-build/bench/bench/vorlix_cue_game}")
for program in "$bin" "$headless" "$cue_game"; do [ -x "$program" ] || fail "no program $program"; done
for tool in Xvfb xdotool pulseaudio pactl parec python3; do command -v "$tool" >/dev/null || fail "$tool is missing"; done
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../tests/e2e/display.bash"
source "$here/pulse.bash"
recorder=""
stop_all() {
  [ -n "$recorder" ] && kill "$recorder" 2>/dev/null
  stop_pulse
  cleanup
}
trap stop_all EXIT
start_display 1024x768 || fail "Xvfb cannot start: $(cat "$work/xvfb.log")"
use_scratch_home

"$cue_game" "$work/cue.replay" >"$work/cues.txt" 2>/dev/null || fail "the cue game lacks a cue: $(cat "$work/cues.txt")"
# The runner's snapshot of the same run just before its last key (Q): every tone it sounded.
awk '{ lines[NR] = $0 } END {
  for (i = 1; i < NR; i++) print lines[i]
  split(lines[NR], last, " "); print last[1] " json state.json"; print lines[NR] }' \
  "$work/cue.replay" >"$work/look.replay"
mkdir -p "$work/headless"
(cd "$work" && "$headless" --dir headless look.replay) || fail "the runner failed on the cue game"

# The sink never sleeps here: the recording then holds every moment, silence and all.
PULSE_AWAKE=1 start_pulse rate=48000 channels=1 format=s16le
parec -d floor.monitor --rate=48000 --channels=1 --format=s16le --raw >"$work/played.raw" 2>"$work/parec.log" &
recorder=$!
sleep 0.5
mkdir -p "$work/data"
"$bin" --dir "$work/data" --replay "$work/cue.replay" >"$work/game.log" 2>&1 &
game_pid=$!
await_game_exit 3000
[ -n "$status" ] || fail "the watched cue game did not end"
game_pid=""
[ "$status" -eq 0 ] || fail "watching the cue game exited $status: $(cat "$work/game.log")"
sleep 0.5
kill "$recorder"
wait "$recorder" 2>/dev/null
recorder=""

echo "VORLIX sound timing under PulseAudio on a null sink ($(uname -m), $(nproc) cores)"
sed 's/^/  cue /' "$work/cues.txt"
[ -n "${KEEP:-}" ] && cp "$work/played.raw" "$work/state.json" "$KEEP"/
python3 "$here/tone_timing.py" "$work/played.raw" "$work/state.json" || fail "the recording could not be read"
