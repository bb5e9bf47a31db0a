#!/usr/bin/env bash
# The real window tells the player when the high-score table could not be saved: a line on
# standard error, and the window's title until a save works. The fault shim makes the first
# save's rename fail; a player whose stored best is 0 (read back as -1) has a personal high with
# any game, so two games in a row are saved twice: the first fails, the second works.
set -u

fail() { echo "FAIL: $*"; exit 1; }

[ -n "${VORLIX_BIN:-}" ] && [ -x "$VORLIX_BIN" ] || { echo "SKIP: the windowed game is not built"; exit 77; }
[ -x "${VORLIX_HEADLESS:-}" ] || fail "VORLIX_HEADLESS not set"
[ -f "${VORLIX_FAULT_SHIM:-}" ] || fail "VORLIX_FAULT_SHIM not set"
for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make deps installs it)"
done

source "$(dirname "$0")/display.bash"
start_display 1024x768 || skip_without_display
use_scratch_home

table() { printf '"ME ",0,1\r\n\x1a' >"$1/VORLIX.HS"; }

# The initials prompt as the scripted runner shows it, to know when the window is ready to
# take the initials.
mkdir -p "$work/ref" "$work/game"
table "$work/ref"
printf '300 png prompt.png\n500 end\n' >"$work/ref/script"
(cd "$work/ref" && "$VORLIX_HEADLESS" --dir . script) || fail "the scripted runner failed"

cd "$work/game"
table .
# The system's own libraries keep memory until the process ends; leaks are the unit tests' job.
LD_PRELOAD="$VORLIX_FAULT_SHIM" VORLIX_FAULTS="rename:VORLIX.HS:EIO:1" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:verify_asan_link_order=0" SDL_AUDIODRIVER=dummy \
  "$VORLIX_BIN" --dir . >"$work/game.log" 2>&1 &
game_pid=$!

window=$(timeout 20 xdotool search --sync --name '^VORLIX$' | head -1)
[ -n "$window" ] || { cat "$work/game.log"; fail "no window titled VORLIX"; }
xdotool windowfocus "$window" 2>/dev/null || true
title() { xdotool getwindowname "$window" 2>/dev/null; }

await_window_picture "$window" "$work/ref/prompt.png" 15

# sign_in_and_play: signs in as ME, plays a game in which the man runs to the seeker (each
# screen is started by the same key that steers him), and waits for the window's title to be
# $1 after the game.
sign_in_and_play() {
  xdotool type --delay 40 'ME '
  xdotool key Return
  sleep 1
  xdotool key p
  local deadline=$((SECONDS + 90))
  until [ "$(title)" = "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "the title is '$(title)', not '$1', after the game"
    kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log"; fail "the game ended early"; }
    xdotool key Right
    sleep 0.5
  done
}

sign_in_and_play "VORLIX - scores not saved: Path/File access error"
grep -qx 'vorlix: the high-score table was not saved: Path/File access error' "$work/game.log" ||
  { cat "$work/game.log"; fail "no line on standard error for the failed save"; }
cmp -s VORLIX.HS <(printf '"ME ",0,1\r\n\x1a') || fail "the failed save changed the file"

# A new sign-in reads the old table again, and the next game is saved.
sleep 1
xdotool key n
sleep 1
sign_in_and_play "VORLIX"
[ "$(grep -c 'not saved' "$work/game.log")" -eq 1 ] || fail "the good save was told as a failure"
[ "$(wc -c <VORLIX.HS)" -gt 12 ] || fail "the second save did not write the table"
head -c 12 VORLIX.HS | grep -q '^"ME ",' || fail "the second save did not keep the player's row"

kill -TERM "$game_pid"
await_game_exit 100
game_pid=""
echo "PASS"
